/*
 * Supplies the texts of the "TreeNotesDlg" section. The table ties each key to a member and its
 * English default, and the constructor hands the table to AddTexts. The global object has to exist
 * before RegisterStringSections runs, because that function finds this section by its name.
 */
#include "settings/StrTreeNotesDlg.h"

// Constructed during static initialization. The table its constructor reads stands further down
// but is constexpr, so it is ready by then.
strTreeNotesDlg g_strTreeNotesDlg;

namespace {

// VerNo and VerYes keep their crossed defaults: stored language files rely on them.
constexpr StrTextRow<strTreeNotesDlg> kTreeNotesTexts[] = {
    {u"Date", &strTreeNotesDlg::Date, u"Date"},
    {u"Time", &strTreeNotesDlg::Time, u"Time"},
    {u"Note", &strTreeNotesDlg::Note, u"Note"},
    {u"Text", &strTreeNotesDlg::Text, u"Text"},
    {u"StatusType", &strTreeNotesDlg::StatusType, u"Status"},
    {u"ConfirmDelete", &strTreeNotesDlg::ConfirmDelete, u"Do you really want to delete selected note(s)?"},
    {u"EmptyNote", &strTreeNotesDlg::EmptyNote, u"Cannot add empty note!"},
    {u"New", &strTreeNotesDlg::New, u"New"},
    {u"Edit", &strTreeNotesDlg::Edit, u"Edit"},
    {u"Delete", &strTreeNotesDlg::Delete, u"Delete"},
    {u"VerClmnText", &strTreeNotesDlg::VerClmnText, u"Confirmation"},
    {u"Verifiable", &strTreeNotesDlg::Verifiable, u"Confirmation Required"},
    {u"Confirm", &strTreeNotesDlg::Confirm, u"Confirm Note"},
    {u"VerValueVU", &strTreeNotesDlg::VerValueVU, u"Not confirmed"},
    {u"VerValueVC", &strTreeNotesDlg::VerValueVC, u"Confirmed"},
    {u"VerValueNVU", &strTreeNotesDlg::VerValueNVU, u" --- "},
    {u"VerValueVCF", &strTreeNotesDlg::VerValueVCF, u"Confirmation"},
    {u"VerNo", &strTreeNotesDlg::VerNo, u"Yes"},
    {u"VerYes", &strTreeNotesDlg::VerYes, u"No"},
    {u"MaxLength", &strTreeNotesDlg::MaxLength, u"Text exceeds the maximum length"},
    {u"WndCaption", &strTreeNotesDlg::WndCaption, u"Confirm Alert"},
};

} // namespace

strTreeNotesDlg::strTreeNotesDlg() : CStrSection(QStringLiteral("TreeNotesDlg"))
{
    // A new text needs both a member in the class and a row in the table; without the row this
    // call never sees the member.
    AddTexts(this, kTreeNotesTexts);
}

strTreeNotesDlg::~strTreeNotesDlg() = default;
