/*
 * Checks the text form in which a saved page is stored: a Protocol holds tabs, a tab holds items,
 * and a graph item carries a whole GraphParams record inside its text. One test writes a filled
 * page, reads it back and compares the two, another pins the exact text, and the last two read
 * texts with missing or malformed elements. FillPage supplies the page for the first test, while
 * Wrap builds the element texts that the reading tests feed to FromText.
 */
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/Protocol.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

namespace {

// Calls can be nested because the result serves as inner text again: Wrap("Type", "1") gives
// <Type>1</Type> and a line feed, which a second call can put inside a ProtocolItem.
QString Wrap(const char* tag, const QString& inner)
{
    // Both values are filled in by one arg call, so a percent sign and digit inside the inner text
    // is not taken for a placeholder.
    return QStringLiteral("<%1>%2</%1>\n").arg(QLatin1String(tag), inner);
}

// A page as the workspace saves it: a text, a time and a graph item.
void FillPage(Protocol& protocol)
{
    ProtocolTab* tab = protocol.Tabs.AddNew();
    // The angle brackets would read as a tag if the writer put them out as they are, so this name
    // checks that markup characters survive inside a value.
    tab->Name = QStringLiteral("Pump <A>");
    // Letter size, template and 3 pages all differ from what a new tab holds (A4, stored page, 1),
    // so an element lost on the way cannot pass by falling back to its default.
    tab->TabType = ProtocolTab::kLetter;
    tab->ProtocolType = ProtocolTab::kTemplate;
    tab->PagesNo = 3;
    ProtocolItem* text = tab->Items.AddNew();
    text->x = 12.5;
    // 33.3 has no exact binary form, unlike 12.5, so a writer that rounded the number could show
    // up when the item texts are compared.
    text->w = 33.3;
    text->text = QStringLiteral("{\\rtf1\\ansi{\\b bold}\\par}");
    ProtocolItem* time = tab->Items.AddNew();
    time->Type = ProtocolItem::kTime;
    time->text = QStringLiteral("2024 2 29 23 59 58 999");
    GraphParams params;
    params.dataType = 7;
    params.SetDataLength(1.0f);
    params.lines = 1600;
    params.Cells.AddNew()->DataCellId = 41;
    // This is the cell added one line above: the list was empty, so the new cell has index 0.
    params.Cells.GetAt(0)->DCName = QStringLiteral("Motor <DE>");
    params.ViewParams.ViewType = 6;
    ProtocolItem* graph = tab->Items.AddNew();
    graph->Type = ProtocolItem::kGraph;
    graph->y = 50.0;
    // The parameters' own tags become the value of the item's text element, and reading the page
    // must give them back as text, not as elements of the item.
    graph->text = params.ToText();
}

} // namespace

TEST(PageRecords, WrittenAndReadBackUnchanged)
{
    Protocol written;
    FillPage(written);
    const QString text = written.ToText();

    Protocol read;
    ASSERT_TRUE(read.FromText(text));
    // Texts lose their line feeds on reading (the record base's rule), so the
    // graph item's nested record comes back without them; once read, a page
    // is written and read identically.
    Protocol again;
    ASSERT_TRUE(again.FromText(read.ToText()));
    EXPECT_EQ(again.ToText().toStdString(), read.ToText().toStdString());
    // The loop leaves out item 2, the graph, whose text has lost its line feeds by now. The texts
    // of items 0 and 1 have none to lose, so these must match the written items exactly.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.GetFirstTab()->Items.GetAt(i)->ToText(), written.GetFirstTab()->Items.GetAt(i)->ToText())
            << "item " << i;
    }
    ASSERT_EQ(read.Tabs.GetCount(), 1);
    const ProtocolTab* tab = read.GetFirstTab();
    EXPECT_EQ(tab->Name, QStringLiteral("Pump <A>"));
    EXPECT_EQ(tab->TabType, ProtocolTab::kLetter);
    EXPECT_TRUE(tab->IsTemplate());
    EXPECT_EQ(tab->PagesNo, 3);
    ASSERT_EQ(tab->Items.GetCount(), 3);
    EXPECT_EQ(tab->Items.GetAt(0)->text, QStringLiteral("{\\rtf1\\ansi{\\b bold}\\par}"));
    EXPECT_EQ(tab->Items.GetAt(0)->x, 12.5);
    EXPECT_EQ(tab->Items.GetAt(1)->text, QStringLiteral("2024 2 29 23 59 58 999"));

    GraphParams params;
    // Reading the page leaves the graph's parameters as text; they become a record only through
    // this second read.
    ASSERT_TRUE(params.FromText(tab->Items.GetAt(2)->text));
    EXPECT_EQ(params.dataType, 7);
    EXPECT_EQ(params.GetDataLength(), 1.0f);
    EXPECT_EQ(params.lines, 1600);
    ASSERT_EQ(params.Cells.GetCount(), 1);
    EXPECT_EQ(params.Cells.GetAt(0)->DataCellId, 41);
    EXPECT_EQ(params.Cells.GetAt(0)->DCName, QStringLiteral("Motor <DE>"));
    EXPECT_EQ(params.ViewParams.ViewType, 6);
    // The expected record is also read from text, the one written with line feeds, so equal
    // results show that losing the line feeds between elements changes no value.
    GraphParams original;
    ASSERT_TRUE(original.FromText(written.GetFirstTab()->Items.GetAt(2)->text));
    EXPECT_EQ(params.ToText(), original.ToText());
}

// Other installations read these texts: the order of the elements and the
// number forms are fixed.
TEST(PageRecords, TextFormKeepsElementOrderAndNumberForms)
{
    ProtocolItem item;
    item.Type = ProtocolItem::kImage;
    item.Flags = ProtocolItem::kFlagKeepRatio;
    item.text = QStringLiteral("pump.png");
    // A double is written as DX and its eight bytes in hex, lowest byte first. The default width
    // 10.0 is 0x4024000000000000, so its text ends in 2440. Type and Flags appear as plain
    // numbers, which ties stored texts to the values of the constants.
    EXPECT_EQ(item.ToText(), QStringLiteral("<ProtocolItem><x>DX0000000000000000</x>\n<y>DX0000000000000000</y>\n"
                                            "<w>DX0000000000002440</w>\n<h>DX0000000000001440</h>\n"
                                            "<Type>2</Type>\n<Flags>1</Flags>\n<text>pump.png</text>\n"
                                            "</ProtocolItem>\n"));

    ProtocolTab tab;
    // An empty name or list still gets its element. The defaults A4 and stored page are written as
    // 2 and 1.
    EXPECT_EQ(tab.ToText(), QStringLiteral("<ProtocolTab><Name></Name>\n<Items></Items>\n<TabType>2</TabType>\n"
                                           "<ProtocolType>1</ProtocolType>\n<PagesNo>1</PagesNo>\n</ProtocolTab>\n"));

    GraphParams params;
    // The data length goes out as the integer with the same bits as the float: 1.0f is 0x3F800000,
    // which is 1065353216.
    params.SetDataLength(1.0f);
    const QString text = params.ToText();
    // Limits left at DBL_MAX are written as the word MAX, while range, also a double, uses the DX
    // form. The comparison ends at the unit's opening tag, so the unit's content is not fixed
    // here.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<GraphParams><ActiveCell>0</ActiveCell>\n<Cells></Cells>\n"
                                               "<dataType>300</dataType>\n<dataLen>1065353216</dataLen>\n"
                                               "<hipass>MAX</hipass>\n<lopass>MAX</lopass>\n"
                                               "<EnvFmax>MAX</EnvFmax>\n<EnvFmin>MAX</EnvFmin>\n"
                                               "<lines>0</lines>\n<detect>0</detect>\n<range>DX0000000000000000</range>\n"
                                               "<unit>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("</unit>\n<ViewParams><GraphView>")));
}

TEST(PageRecords, MissingElementsKeepTheirDefaults)
{
    ProtocolItem item;
    // The bytes of x, lowest first, make 0x4034000000000000, which is 20.0. Reading succeeds with
    // this one element, and the others stay as the constructor set them.
    ASSERT_TRUE(item.FromText(Wrap("ProtocolItem", QStringLiteral("<x>DX0000000000003440</x>"))));
    EXPECT_EQ(item.x, 20.0);
    EXPECT_EQ(item.w, 10.0);
    EXPECT_EQ(item.h, 5.0);
    EXPECT_EQ(item.Type, 0);

    ProtocolTab tab;
    ASSERT_TRUE(tab.FromText(Wrap("ProtocolTab", QStringLiteral("<Name>Fan</Name>"))));
    EXPECT_EQ(tab.Name, QStringLiteral("Fan"));
    EXPECT_EQ(tab.TabType, ProtocolTab::kA4);
    EXPECT_EQ(tab.ProtocolType, ProtocolTab::kStoredPage);
    EXPECT_EQ(tab.PagesNo, 1);

    GraphParams params;
    // 30.0 differs from the -1.0 of a new record, so the check below can tell a view left alone
    // from one reset to its default.
    params.ViewParams.WaterfallAngle = 30.0;
    ASSERT_TRUE(params.FromText(Wrap("GraphParams", QStringLiteral("<lines>400</lines>"))));
    EXPECT_EQ(params.lines, 400);
    EXPECT_EQ(params.dataType, GraphParams::kNoKind);
    EXPECT_EQ(params.hipass, DBL_MAX);
    EXPECT_EQ(params.EnvFmin, DBL_MAX);
    EXPECT_EQ(params.ViewParams.WaterfallAngle, 30.0); // no "ViewParams": untouched
    GraphParams fresh;
    EXPECT_EQ(fresh.ViewParams.WaterfallAngle, -1.0);

    SVPXCRec cell;
    ASSERT_TRUE(cell.FromText(Wrap("SVPXCRec", QStringLiteral("<DCName>x</DCName>"))));
    EXPECT_EQ(cell.DataCellId, 0);
    EXPECT_EQ(cell.ActiveRecZ, 0.0);
}

// Each case wraps a list text in its owning record, reads it and counts the elements that arrived.
// The lambdas ignore the result of FromText, since the count alone is compared here.
TEST(PageRecords, ListReadersOnMalformedInput)
{
    const QString cell = Wrap("SVPXCRec", Wrap("DataCellId", QStringLiteral("5")));
    const QString item = Wrap("ProtocolItem", Wrap("Type", QStringLiteral("1")));
    const QString tab = Wrap("ProtocolTab", Wrap("Name", QStringLiteral("P")));
    struct Case
    {
        const char* name;
        std::function<int(const QString&)> read; // element count after reading
        QString listText;
        int expected;
    };
    const auto cells = [](const QString& list) {
        GraphParams p;
        p.Cells.AddNew(); // reading replaces what was there
        p.FromText(Wrap("GraphParams", Wrap("Cells", list)));
        return p.Cells.GetCount();
    };
    const auto items = [](const QString& list) {
        ProtocolTab t;
        t.FromText(Wrap("ProtocolTab", Wrap("Items", list)));
        return t.Items.GetCount();
    };
    const auto tabs = [](const QString& list) {
        Protocol p;
        p.FromText(Wrap("Protocol", Wrap("Tabs", list)));
        return p.Tabs.GetCount();
    };
    // A list is read up to the first element with another tag, and what follows is dropped even if
    // well formed: cell, Foreign, cell gives 1, and item, cell gives 0. Case matters in the tag.
    const Case cases[] = {
        {"cells: empty", cells, QString(), 0},
        {"cells: two", cells, cell + cell, 2},
        {"cells: stop at a foreign element", cells, cell + Wrap("Foreign", QStringLiteral("1")) + cell, 1},
        {"cells: foreign first", cells, item + cell, 0},
        {"cells: tag case differs", cells, Wrap("svpxcrec", QStringLiteral("")) + cell, 0},
        // The splitter refuses a list with an unclosed element as a whole.
        {"cells: unclosed element", cells, cell + QStringLiteral("<SVPXCRec><DataCellId>7"), 0},
        {"cells: plain text", cells, QStringLiteral("garbage without tags"), 0},
        {"items: three", items, item + item + item, 3},
        {"items: stop at a page", items, item + tab + item, 1},
        {"items: closing tag only", items, QStringLiteral("</ProtocolItem>") + item, 0},
        {"tabs: empty", tabs, QString(), 0},
        {"tabs: one", tabs, tab, 1},
        {"tabs: stop at an item", tabs, tab + item + tab, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.listText), c.expected) << c.name;
}
