#pragma once

#include <QDialog>
#include <QLocale>
#include <QString>

#include <vector>

class QPushButton;
class QTableWidget;

// One language file of the language folder.
struct LanguageEntry
{
    QString displayName; // "ThisLang" of section "strGSettings", else the base name
    QString fileName;    // without folder
    QString baseName;    // the file name without its ".lng"
};

// The "*.lng" files of the folder (no folders) in listing order; empty when
// there are none.
std::vector<LanguageEntry> ListLanguageEntries(const QString& folder);

// The row the choice opens on, so that Return takes it at once: the first entry
// of the system's language (its base name is the language's two- or three-letter
// code, or its shown name the language's English or own name, letter case aside),
// else the only entry; -1 leaves the choice to the user.
int PreselectedLanguage(const std::vector<LanguageEntry>& entries, const QLocale& system);

// The first-start language choice: every language file of the language folder,
// of which the user picks one. OK or a double click stores the first selected
// row as the chosen language and saves the settings file; Escape changes
// nothing. The language itself is loaded by the start-up afterwards.
class IntroDlg : public QDialog
{
    Q_OBJECT
public:
    // An empty folder means the program's language folder; the row of the
    // system's language is selected at opening.
    explicit IntroDlg(QWidget* parent = nullptr, const QString& languageFolder = QString(),
                      const QLocale& system = QLocale::system());

    // Rejected at once, without showing, when the folder has no language file.
    int exec() override;

    const std::vector<LanguageEntry>& Entries() const { return m_entries; }
    QTableWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateOk();
    void Choose();

    std::vector<LanguageEntry> m_entries;
    QTableWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};
