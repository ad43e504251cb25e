/*
 * Lets the user choose the program's language from the language files of a folder. The constructor
 * lists the files, fills the table and preselects the row that fits the system's language; Choose
 * stores the picked entry in the user settings and accepts. Table rows and m_entries share their
 * index, so the table must not be sorted or filtered on its own. Closing the dialog in another way
 * leaves the setting as it was.
 */
#include "app/IntroDlg.h"

#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "settings/UserGlobalSettings.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

std::vector<LanguageEntry> ListLanguageEntries(const QString& folder)
{
    std::vector<LanguageEntry> entries;
    QStringList names;
    // A folder that cannot be listed gives an empty result, which exec later turns into a
    // rejection.
    if (!ListFiles(folder, QStringLiteral("*.lng"), names))
        return entries;
    for (const QString& name : names) {
        LanguageEntry entry;
        entry.fileName = name;
        // Only the extension goes: "eng.lng" is "eng", "polishng.lng" "polishng".
        entry.baseName = name.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
        QString shown;
        // The name shown comes from the file itself, read as an ini file. Without that entry the
        // base name stands in, so "eng.lng" shows as "eng".
        ReadIniStringDefault(folder + QLatin1Char('/') + name, QStringLiteral("strGSettings"),
                             QStringLiteral("ThisLang"), QString(), shown);
        entry.displayName = shown.isEmpty() ? entry.baseName : shown;
        entries.push_back(entry);
    }
    return entries;
}

// Returns the index of the first entry that fits the system's language, or -1 when the user has to
// choose. The match is by file base name against the language codes, or by shown name against the
// English and native names, both without regard to letter case.
int PreselectedLanguage(const std::vector<LanguageEntry>& entries, const QLocale& system)
{
    const QLocale::Language language = system.language();
    if (language != QLocale::AnyLanguage && language != QLocale::C) {
        QStringList codes;
        // Some languages have two different three-letter codes, so both are collected: German
        // gives "de", "ger" and "deu", and a file "ger.lng" or "deu.lng" is found.
        for (QLocale::LanguageCodeTypes type : {QLocale::LanguageCodeTypes(QLocale::ISO639Part1),
                                                QLocale::LanguageCodeTypes(QLocale::ISO639Part2B),
                                                QLocale::LanguageCodeTypes(QLocale::ISO639Part2T)}) {
            const QString code = QLocale::languageToCode(language, type);
            if (!code.isEmpty())
                codes << code;
        }
        const QStringList names = {QLocale::languageToString(language), QLocale(language).nativeLanguageName()};
        for (size_t i = 0; i < entries.size(); ++i) {
            if (codes.contains(entries[i].baseName, Qt::CaseInsensitive)
                || names.contains(entries[i].displayName, Qt::CaseInsensitive))
                return static_cast<int>(i);
        }
    }
    // Without a match a single file is still preselected, as there is nothing else to pick; with
    // several, none is.
    return entries.size() == 1 ? 0 : -1;
}

IntroDlg::IntroDlg(QWidget* parent, const QString& languageFolder, const QLocale& system) : QDialog(parent)
{
    // The same in every language: no language is chosen yet.
    setWindowTitle(QStringLiteral("Language"));
    m_entries = ListLanguageEntries(languageFolder.isEmpty() ? GetLngFolder() : languageFolder);

    m_list = new QTableWidget(static_cast<int>(m_entries.size()), 2, this);
    m_list->setObjectName(QStringLiteral("languageList"));
    // The columns keep their titles though the list shows no header.
    m_list->setHorizontalHeaderLabels({QStringLiteral("Lng"), QStringLiteral("File")});
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::StyledPanel);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int row = static_cast<int>(i);
        m_list->setItem(row, 0, new QTableWidgetItem(m_entries[i].displayName));
        m_list->setItem(row, 1, new QTableWidgetItem(m_entries[i].fileName));
    }
    m_list->setMinimumSize(260, 150);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_ok, 0, Qt::AlignRight);

    m_list->clearSelection();
    if (const int row = PreselectedLanguage(m_entries, system); row >= 0) {
        m_list->selectRow(row);
        m_list->setCurrentCell(row, 0);
    }
    m_list->setFocus();
    // The selection signal is connected only after the preselection, so the button's first state
    // has to be set by hand. With no row selected, OK starts disabled.
    UpdateOk();
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &IntroDlg::UpdateOk);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &IntroDlg::Choose);
    connect(m_ok, &QPushButton::clicked, this, &IntroDlg::Choose);
}

int IntroDlg::exec()
{
    // With no language files there is nothing to choose, so the dialog does not open and the
    // caller gets Rejected at once.
    if (m_entries.empty()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// The widths are set here because the list has its laid-out size only when the dialog shows. The
// scroll bars are off, so the columns must fit: a list 260 px wide gets 130 and 126.
void IntroDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Half the list's width for the names, 4 pixels less for the files.
    const int half = m_list->width() / 2;
    m_list->setColumnWidth(0, half);
    m_list->setColumnWidth(1, std::max(0, half - 4));
}

void IntroDlg::UpdateOk()
{
    m_ok->setEnabled(m_list->selectionModel()->hasSelection());
}

void IntroDlg::Choose()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // A double click can arrive with nothing selected, for instance when Ctrl has just taken the
    // row out of the selection; the dialog then stays open.
    if (rows.isEmpty())
        return;
    // The list allows several selected rows, and their order here need not be the order in the
    // table. The topmost one counts: with rows 4 and 2 selected, entry 2 is stored.
    int first = rows.front().row();
    for (const QModelIndex& index : rows)
        first = std::min(first, index.row());
    const LanguageEntry& entry = m_entries[static_cast<size_t>(first)];
    // The setting is stored and saved before accept, so a caller that sees Accepted can already
    // work with the new language setting.
    SetLanguageSetting(CStringPair(entry.displayName, entry.fileName));
    GetUserSettings().Save();
    accept();
}
