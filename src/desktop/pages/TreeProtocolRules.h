#pragma once

#include <QString>

#include <functional>
#include <vector>

class I_Db;
class Protocol;

// What the stored-pages dialog shows and does, without a window: the rows are
// the database's in-memory records in their order; the action opens or deletes
// the chosen one.
class TreeProtocolRules
{
public:
    static constexpr int kModeDelete = 1; // any other mode opens

    struct Row
    {
        QString name;
        QString kind;
        Protocol* record = nullptr; // owned by the database
    };

    // Yes/No question before a delete (text, caption); true for Yes.
    using AskYesNo = std::function<bool(const QString& text, const QString& caption)>;
    // Hands a record to the page strip.
    using OpenRecord = std::function<void(const Protocol* record)>;

    TreeProtocolRules(I_Db* db, int mode, AskYesNo ask, OpenRecord open);

    bool IsDeleteMode() const { return m_mode == kModeDelete; }
    // Caption of the dialog and text of the action button.
    QString ActionText() const;
    const std::vector<Row>& Rows() const { return m_rows; }
    void Fill();
    // Runs the action on a row (-1: none selected, nothing happens). True when
    // the rows changed and the list must be filled again.
    bool Act(int row);

    // "Template" for a template whatever its paper, "Plot" for a free page,
    // "Report" for a paper page or a record without pages.
    static QString KindText(const Protocol* record);

private:
    I_Db* m_db;
    int m_mode;
    AskYesNo m_ask;
    OpenRecord m_open;
    std::vector<Row> m_rows;
};

// Texts of the stored-pages section (its name keeps the trailing blank).
QString TreeProtocolText(const char* key, const char* english);
