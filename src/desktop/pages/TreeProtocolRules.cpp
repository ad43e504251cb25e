/*
 * Turns the database's stored records into display rows and carries out the action on one of them.
 * Fill must run before Act, since Act takes a position in the rows last built. The rows point at
 * the database's own records, so they are rebuilt after a delete.
 */
#include "pages/TreeProtocolRules.h"

#include "app/AppTexts.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Protocol.h"
#include "settings/StrManager.h"

QString TreeProtocolText(const char* key, const char* english)
{
    return AppText("strTreePage ", key, english);
}

TreeProtocolRules::TreeProtocolRules(I_Db* db, int mode, AskYesNo ask, OpenRecord open)
    : m_db(db), m_mode(mode), m_ask(std::move(ask)), m_open(std::move(open))
{
}

QString TreeProtocolRules::ActionText() const
{
    return IsDeleteMode() ? AppText("Common", "Delete", "Delete") : AppText("Common", "Open", "Open");
}

QString TreeProtocolRules::KindText(const Protocol* record)
{
    const ProtocolTab* first = record ? record->GetFirstTab() : nullptr;
    if (!first)
        return TreeProtocolText("Report", "Report");
    // Tested before the page type, so a template on a free page reads Template, not Plot.
    if (first->ProtocolType == ProtocolTab::kTemplate)
        return TreeProtocolText("Template", "Template");
    if (first->TabType == ProtocolTab::kFree)
        return TreeProtocolText("Plot", "Plot");
    return TreeProtocolText("Report", "Report");
}

void TreeProtocolRules::Fill()
{
    m_rows.clear();
    if (!m_db)
        return;
    for (const auto& stored : m_db->TabTemplates) {
        if (Protocol* record = stored.Get())
            m_rows.push_back({record->Name, KindText(record), record});
    }
}

bool TreeProtocolRules::Act(int row)
{
    // Fill leaves no rows without a database, so passing this check also means m_db is set for the
    // delete below.
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    Protocol* record = m_rows[static_cast<size_t>(row)].record;
    if (!IsDeleteMode()) {
        if (m_open)
            m_open(record);
        return false;
    }
    // The format may come from a language file: filled safely.
    const QString text = FormatPrintf(TreeProtocolText("DeletePageFmtPrompt", "Delete Page '%s' ?"), {record->Name});
    // Without a question function nothing is deleted: the missing answer counts as No.
    if (!m_ask || !m_ask(text, AppText("Common", "Confirm", "Confirm")))
        return false;
    // A failed delete keeps the record; the database's error sink reports it.
    m_db->DeleteTabTemplate(record);
    Fill();
    return true;
}
