/*
 * Exercises the rules behind the list of stored pages, with plain callbacks in place of a dialog.
 * Fill reads the database's TabTemplates into rows of name, kind and record pointer. Act takes a
 * row index and, depending on the mode, asks and deletes or hands the record to the open callback.
 * Act works on the filled rows, so the tests call Fill first; after a successful delete the rows
 * are up to date without another call.
 */
#include "support/FakeDb.h"

#include "model/dbinterface/Protocol.h"
#include "pages/TreeProtocolRules.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A database whose row deletes succeed unless told otherwise.
class PagesDb : public FakeDb
{
public:
    bool failDelete = false;
    QStringList deleted;
    // Notes the name and leaves TabTemplates alone, so where that list shrinks in a test, the code
    // around this call did it. A refused delete returns before the note, which keeps deleted a
    // list of successes.
    bool DeleteTabTemplateRow(Protocol* record) override
    {
        if (failDelete)
            return false;
        deleted << record->Name;
        return true;
    }
};

// A record of one page (or none when tabType is 0).
Protocol* Record(const QString& name, int tabType, int protocolType)
{
    // The new record is the caller's to own: the tests put it in a unique_ptr or straight into
    // TabTemplates.
    auto* record = new Protocol;
    record->Name = name;
    if (tabType != 0) {
        auto* tab = new ProtocolTab;
        tab->Name = name;
        tab->TabType = tabType;
        tab->ProtocolType = protocolType;
        record->Tabs.Add(tab);
    }
    return record;
}

QStringList RowTexts(const TreeProtocolRules& rules)
{
    QStringList rows;
    for (const auto& row : rules.Rows())
        rows << row.name + "=" + row.kind;
    return rows;
}

} // namespace

TEST(TreeProtocolRules, KindOfEachRecord)
{
    struct Case
    {
        int tabType;
        int protocolType;
        const char* kind;
    } cases[] = {
        {ProtocolTab::kFree, ProtocolTab::kTemplate, "Template"}, // whatever its paper
        {ProtocolTab::kA4, ProtocolTab::kTemplate, "Template"},
        {ProtocolTab::kLetter, ProtocolTab::kTemplate, "Template"},
        {ProtocolTab::kFree, ProtocolTab::kStoredPage, "Plot"},
        {ProtocolTab::kA4, ProtocolTab::kStoredPage, "Report"},
        {ProtocolTab::kLegal, ProtocolTab::kStoredPage, "Report"},
        {0, 0, "Report"}, // no page at all
    };
    // For a stored page the tab type decides: kFree gives Plot, kA4 and kLegal give Report. A
    // record without a page and a null pointer also come out as Report.
    for (const Case& c : cases) {
        std::unique_ptr<Protocol> record(Record("R", c.tabType, c.protocolType));
        EXPECT_EQ(TreeProtocolRules::KindText(record.get()), c.kind) << c.tabType << "/" << c.protocolType;
    }
    EXPECT_EQ(TreeProtocolRules::KindText(nullptr), "Report");
}

TEST(TreeProtocolRules, RowsFollowTheDatabaseList)
{
    PagesDb db;
    db.TabTemplates.emplace_back(Record("Pumps", ProtocolTab::kA4, ProtocolTab::kStoredPage));
    db.TabTemplates.emplace_back(Record("Layout", ProtocolTab::kA4, ProtocolTab::kTemplate));
    db.TabTemplates.emplace_back(Record("Trend", ProtocolTab::kFree, ProtocolTab::kStoredPage));
    TreeProtocolRules rules(&db, 0, {}, {});
    rules.Fill();
    EXPECT_EQ(RowTexts(rules), (QStringList{"Pumps=Report", "Layout=Template", "Trend=Plot"}));
    // The row points at the database's own record, not at a copy, so the pointer is good for as
    // long as that record lives.
    EXPECT_EQ(rules.Rows()[1].record, db.TabTemplates[1].Get());
    EXPECT_EQ(rules.ActionText(), "Open");
    EXPECT_EQ(TreeProtocolRules(&db, 1, {}, {}).ActionText(), "Delete");
    EXPECT_EQ(TreeProtocolRules(&db, 7, {}, {}).ActionText(), "Open") << "any mode but 1 opens";

    TreeProtocolRules none(nullptr, 0, {}, {});
    none.Fill();
    EXPECT_TRUE(none.Rows().empty());
}

TEST(TreeProtocolRules, DeleteOnlyAfterYes)
{
    PagesDb db;
    db.TabTemplates.emplace_back(Record("Pumps", ProtocolTab::kA4, ProtocolTab::kStoredPage));
    db.TabTemplates.emplace_back(Record("Fans", ProtocolTab::kFree, ProtocolTab::kStoredPage));
    QStringList asked;
    // Captured by reference, so flipping it changes the answer given to the same rules object.
    bool yes = false;
    int opened = 0;
    TreeProtocolRules rules(
        &db, TreeProtocolRules::kModeDelete,
        [&](const QString& text, const QString& caption) {
            asked << caption + ": " + text;
            return yes;
        },
        [&](const Protocol*) { ++opened; });
    rules.Fill();

    EXPECT_FALSE(rules.Act(-1)) << "no selection: nothing happens";
    // Two rows have the indexes 0 and 1, so 2 is one past the end; it is turned down like -1,
    // before the question.
    EXPECT_FALSE(rules.Act(2));
    EXPECT_TRUE(asked.isEmpty());

    EXPECT_FALSE(rules.Act(1));
    EXPECT_EQ(asked, (QStringList{"Confirm: Delete Page 'Fans' ?"}));
    EXPECT_TRUE(db.deleted.isEmpty()) << "No keeps the record";
    EXPECT_EQ(db.TabTemplates.size(), 2u);

    yes = true;
    EXPECT_TRUE(rules.Act(1));
    EXPECT_EQ(db.deleted, (QStringList{"Fans"}));
    EXPECT_EQ(RowTexts(rules), (QStringList{"Pumps=Report"})) << "the list is filled again at once";

    // The user still says yes, so the failure comes from the database alone. Row 0 is Pumps, the
    // one record left.
    db.failDelete = true;
    rules.Act(0);
    EXPECT_EQ(RowTexts(rules), (QStringList{"Pumps=Report"})) << "a failed delete keeps the record";
    ASSERT_EQ(db.TabTemplates.size(), 1u);

    db.failDelete = false;
    EXPECT_TRUE(rules.Act(0));
    EXPECT_TRUE(rules.Rows().empty());
    EXPECT_TRUE(db.TabTemplates.empty());
    EXPECT_EQ(opened, 0) << "the delete mode never opens";
}

TEST(TreeProtocolRules, OpenHandsTheRecordOnAndKeepsIt)
{
    PagesDb db;
    db.TabTemplates.emplace_back(Record("Pumps", ProtocolTab::kA4, ProtocolTab::kStoredPage));
    std::vector<const Protocol*> opened;
    int asked = 0;
    TreeProtocolRules rules(
        &db, 0,
        [&](const QString&, const QString&) {
            // Answers yes, so that a delete started by mistake would go through and show up in
            // db.deleted.
            ++asked;
            return true;
        },
        [&](const Protocol* record) { opened.push_back(record); });
    rules.Fill();
    EXPECT_FALSE(rules.Act(-1));
    EXPECT_TRUE(opened.empty());
    // False although the record is opened: in these tests true goes with a completed delete, after
    // which the rows have changed. The second call finds row 0 as it was.
    EXPECT_FALSE(rules.Act(0));
    EXPECT_FALSE(rules.Act(0));
    EXPECT_EQ(opened, (std::vector<const Protocol*>{db.TabTemplates[0].Get(), db.TabTemplates[0].Get()}));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(db.deleted.isEmpty());
}

TEST(TreeProtocolRules, LanguageFormatCannotMisbehave)
{
    // A name with a directive in it is shown as it stands.
    PagesDb db;
    db.TabTemplates.emplace_back(Record("100%d %s", ProtocolTab::kA4, ProtocolTab::kStoredPage));
    QString question;
    TreeProtocolRules rules(&db, 1,
                            [&](const QString& text, const QString&) {
                                question = text;
                                return false;
                            },
                            {});
    rules.Fill();
    rules.Act(0);
    // The name is put in as data: %d and %s are not taken as directives, which would call for
    // arguments that aren't there.
    EXPECT_EQ(question, "Delete Page '100%d %s' ?");
}
