#pragma once

#include <QDialog>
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

// The first-start language choice: every language file of the language folder,
// of which the user picks one. OK or a double click stores the first selected
// row as the chosen language and saves the settings file; Escape changes
// nothing. The language itself is loaded by the start-up afterwards.
class IntroDlg : public QDialog
{
    Q_OBJECT
public:
    // An empty folder means the program's language folder.
    explicit IntroDlg(QWidget* parent = nullptr, const QString& languageFolder = QString());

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
