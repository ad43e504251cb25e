#pragma once

#include <QString>

#include <vector>

class I_DB_TreeItem;

// Base of the reports: the selected tree items (not owned; they belong to
// the database's tree and must outlive the report). A report lives for one
// command: SetItems, then one build, which replaces out with the fragment and
// answers non-zero when it has content. User-interface thread only.
class HTMLReport
{
public:
    virtual ~HTMLReport() = default;

    virtual int BuildHtml(QString& out) = 0;
    virtual void SetItems(const std::vector<I_DB_TreeItem*>& items) { m_items = items; }
    virtual int GetReportType() const = 0;

    const std::vector<I_DB_TreeItem*>& GetItems() const { return m_items; }

protected:
    std::vector<I_DB_TreeItem*> m_items;
};
