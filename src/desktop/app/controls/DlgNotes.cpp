/*
 * Fills a small form from the caller's note and hands the edited values back through OK. The
 * constructor loads the pickers and the text box before it connects any signal; after that
 * OnTextChanged holds the text to the length limit on each change, and accept lets
 * NoteEditRules::ApplyOk decide whether the dialog may close. The note is held by reference, so it
 * must outlive the dialog.
 */
#include "app/controls/DlgNotes.h"

#include "app/controls/NoteEditRules.h"
#include "app/controls/OneValueDialogs.h"
#include "common/TimeValue.h"
#include "settings/StrCommon.h"
#include "settings/StrTreeNotesDlg.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimeEdit>

CDlgNotes::CDlgNotes(QWidget* parent, NoteRec& note)
    : QDialog(parent)
    , m_note(note)
    , m_date(new QDateEdit(this))
    , m_time(new QTimeEdit(this))
    , m_text(new QPlainTextEdit(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(g_strTreeNotesDlg.Note);
    m_date->setCalendarPopup(true);
    // The user's numeric date pattern (Y, M, D) in the picker's field letters.
    QString datePattern = GetUserDatePattern();
    // Qt reads M as month but m as minute, so M stays as it is: "DD.MM.YYYY" becomes "dd.MM.yyyy".
    datePattern.replace(u'Y', u'y').replace(u'D', u'd');
    m_date->setDisplayFormat(datePattern);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(g_strCommon.OK);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(g_strCommon.Cancel);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(g_strTreeNotesDlg.Date, this), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(g_strTreeNotesDlg.Time, this), 0, 2);
    grid->addWidget(m_time, 0, 3);
    grid->setColumnStretch(4, 1);
    grid->addWidget(new QLabel(g_strTreeNotesDlg.Text, this), 1, 0, 1, 5);
    grid->addWidget(m_text, 2, 0, 1, 5);
    grid->addWidget(m_buttons, 3, 0, 1, 5);
    resize(460, 300);

    // Both start at the present moment, so the pickers get a valid value even where SplitNoteTime
    // sets none.
    QDate date = QDate::currentDate();
    QTime time = QTime::currentTime();
    NoteEditRules::SplitNoteTime(note.Time, date, time);
    m_date->setDate(date);
    m_time->setTime(time);
    const bool pickers = NoteEditRules::TimePickersEnabled(note);
    m_date->setEnabled(pickers);
    m_time->setEnabled(pickers);

    m_text->setPlainText(note.Text);
    m_text->selectAll();
    m_text->ensureCursorVisible();
    m_text->setFocus();

    // Connected after the text was loaded, so opening an overlong note does not cut it; the first
    // edit does.
    connect(m_text, &QPlainTextEdit::textChanged, this, &CDlgNotes::OnTextChanged);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CDlgNotes::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CDlgNotes::reject);
}

void CDlgNotes::OnTextChanged()
{
    QString text = m_text->toPlainText();
    if (text.size() <= NoteEditRules::kMaxNoteLength)
        return;
    text.truncate(NoteEditRules::kMaxNoteLength);
    // setPlainText would emit textChanged and enter this slot again. It also puts the cursor at
    // the start, hence the move to the end.
    const QSignalBlocker quiet(m_text);
    m_text->setPlainText(text);
    m_text->moveCursor(QTextCursor::End);
    m_text->ensureCursorVisible();
}

void CDlgNotes::accept()
{
    // A refusal returns without calling the base accept, so the dialog stays open with everything
    // typed still in it.
    if (!NoteEditRules::ApplyOk(m_note, m_date->date(), m_time->time(), m_text->toPlainText())) {
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, g_strTreeNotesDlg.EmptyNote);
        return;
    }
    QDialog::accept();
}
