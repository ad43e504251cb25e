/*
 * Runs one set of tests over a table of parameter records, comparing their written texts with
 * fixed default texts. Each row of Cases() supplies a factory, the expected default text and an
 * edit function, and the tests combine these to check writing, reading back, copying and tolerance
 * of unfamiliar input. Records are compared through ToText rather than member by member, so one
 * generic test body serves all types and values such as NaN can be compared too. Default texts may
 * contain a unit placeholder and must pass through WithUnits before use.
 */
#include "model/BandXml.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The default text of every parameter record is what existing databases hold:
// names, order and default values must match these texts byte for byte.

namespace {

// {36, row 0, prefix 4, twenty zero bytes, code page 0}
const QString kNoUnit = QStringLiteral("000000036" "24000000" "00000000" "04000000"
                                       "0000000000000000000000000000000000000000" "00000000");

// Turns a literal into the text to compare with by filling in the long unit value. All occurrences
// are replaced, for example both units in kLabel, and a text without the placeholder passes
// through unchanged, so the tests can call this for each record type.
QString WithUnits(const char16_t* text)
{
    return QString::fromUtf16(text).replace(QStringLiteral("@NOUNIT@"), kNoUnit);
}

// White space in these raw literals is part of the expected text. The first member follows the
// opening tag on the same line, and the text ends with a line break after the closing tag, so
// indenting or trimming a literal makes the comparison fail.
const char16_t kBandXml[] = uR"(<BandXml><guid></guid>
<name></name>
<min>DX0000000000001000</min>
<max>MAX</max>
<unit>0</unit>
<detectTp>0</detectTp>
<ignore>0</ignore>
<branchId>-1</branchId>
</BandXml>
)";

// An empty list is still written as an opening and closing tag pair; the member is not dropped.
const char16_t kBandsXml[] = uR"(<BandsXml><BandVect></BandVect>
</BandsXml>
)";

const char16_t kGroupXml[] = uR"(<GroupXml><GroupName></GroupName>
<MPoints></MPoints>
</GroupXml>
)";

const char16_t kGroupsXml[] = uR"(<GroupsXml><GroupVect></GroupVect>
</GroupsXml>
)";

const char16_t kXmlTreeParams[] = uR"(<XmlTreeParams><OnlineInstrument_GUID></OnlineInstrument_GUID>
<EnableInOnline>1</EnableInOnline>
</XmlTreeParams>
)";

// The six DX values are the defaults that the cell parameter reading test expects as 0.0, 10.0,
// 4.0, 22.0, 24.0 and 3.5.
const char16_t kXmlLoop[] = uR"(<XmlLoop><Name></Name>
<LoopNumber>-1</LoopNumber>
<Val_4ma>DX0000000000000000</Val_4ma>
<Val_20ma>DX0000000000002440</Val_20ma>
<Val_Lower>DX0000000000001040</Val_Lower>
<Val_Higher>DX0000000000003640</Val_Higher>
<Val_OverLoad>DX0000000000003840</Val_OverLoad>
<Val_ICP>DX0000000000000C40</Val_ICP>
</XmlLoop>
)";

const char16_t kXmlRelay[] = uR"(<XmlRelay><Name></Name>
<RelayNumber>-1</RelayNumber>
<Val>DX000000000000F03F</Val>
<LowerState>1</LowerState>
<Latch>0</Latch>
<sec_ToAlarm>0</sec_ToAlarm>
<sec_ToDealarm>0</sec_ToDealarm>
</XmlRelay>
)";

// The Loop and Relay members contain the complete default texts of XmlLoop and XmlRelay, outer
// tags included. A changed default in either record has to be changed here as well as in its own
// literal.
const char16_t kXmlCellParams[] = uR"(<XmlCellParams><ConfirmDtTm>DX0000000000000000</ConfirmDtTm>
<ConfirmDtTm_Bckp>DX0000000000000000</ConfirmDtTm_Bckp>
<EnableInOnline>1</EnableInOnline>
<Loop><XmlLoop><Name></Name>
<LoopNumber>-1</LoopNumber>
<Val_4ma>DX0000000000000000</Val_4ma>
<Val_20ma>DX0000000000002440</Val_20ma>
<Val_Lower>DX0000000000001040</Val_Lower>
<Val_Higher>DX0000000000003640</Val_Higher>
<Val_OverLoad>DX0000000000003840</Val_OverLoad>
<Val_ICP>DX0000000000000C40</Val_ICP>
</XmlLoop>
</Loop>
<Relay><XmlRelay><Name></Name>
<RelayNumber>-1</RelayNumber>
<Val>DX000000000000F03F</Val>
<LowerState>1</LowerState>
<Latch>0</Latch>
<sec_ToAlarm>0</sec_ToAlarm>
<sec_ToDealarm>0</sec_ToDealarm>
</XmlRelay>
</Relay>
</XmlCellParams>
)";

const char16_t kImgInfoXml[] = uR"(<ImgInfoXml><name></name>
<width>-1</width>
<height>-1</height>
</ImgInfoXml>
)";

// The two waterfall doubles default to -1.0 and DisplayUserLabel to -1, while the other numeric
// members start at 0.
const char16_t kGraphView[] = uR"(<GraphView><ViewUnit>@NOUNIT@</ViewUnit>
<ViewDetectTp>0</ViewDetectTp>
<ViewSpeedUnit>@NOUNIT@</ViewSpeedUnit>
<ViewType>0</ViewType>
<Grid>0</Grid>
<PhaseType>0</PhaseType>
<AxeXUnit>0</AxeXUnit>
<ScaleType>0</ScaleType>
<WaterfallAxeZ>0</WaterfallAxeZ>
<OrderType>0</OrderType>
<WaterfallAngle>DX000000000000F0BF</WaterfallAngle>
<WaterfallOverlap>DX000000000000F0BF</WaterfallOverlap>
<BandViewType>0</BandViewType>
<LimitViewType>0</LimitViewType>
<DisplayLabel>0</DisplayLabel>
<DisplayUserLabel>-1</DisplayUserLabel>
<ActivBearingLbl></ActivBearingLbl>
<LegendPos>0</LegendPos>
<SpecAxeTypeX>0</SpecAxeTypeX>
<SpecAxeTypeY>0</SpecAxeTypeY>
</GraphView>
)";

// Tags follow the field names exactly, so _unitX keeps its leading underscore although unitY has
// none.
const char16_t kLabel[] = uR"(<Label><guid></guid>
<graphType>0</graphType>
<isBranch>0</isBranch>
<itemId>-1</itemId>
<recordId>-1</recordId>
<type>0</type>
<displayPart>0</displayPart>
<text></text>
<text_posX>DX0000000000000000</text_posX>
<text_posY>DX0000000000000000</text_posY>
<link_posX>DX0000000000000000</link_posX>
<link_posY>DX0000000000000000</link_posY>
<axeXUnit>0</axeXUnit>
<_unitX>@NOUNIT@</_unitX>
<unitY>@NOUNIT@</unitY>
<value>DX0000000000000000</value>
</Label>
)";

const char16_t kLabels[] = uR"(<Labels><vLabels></vLabels>
</Labels>
)";

// With no limits and no alarm ids, a default pack does not satisfy HasValidRanges, which wants one
// id even when there are no limits.
const char16_t kLimitsPack[] = uR"(<LimitsPack><guid></guid>
<name></name>
<bandGuid></bandGuid>
<stateGuid></stateGuid>
<unit>@NOUNIT@</unit>
<detectTp>0</detectTp>
<limits></limits>
<alarmId></alarmId>
<ignore>0</ignore>
</LimitsPack>
)";

const char16_t kLimPackVect[] = uR"(<LimPackVect><limVect></limVect>
</LimPackVect>
)";

// Only the sign bit is set. The value compares equal to 0.0, so a lost sign shows up in the
// written text but not in a numeric comparison.
double NegativeZero()
{
    return std::bit_cast<double>(uint64_t(0x8000000000000000));
}

// A NaN whose low bits are set as well. It is unequal even to itself, so only the text can show
// whether the exact bit pattern survived.
double NanPattern()
{
    return std::bit_cast<double>(uint64_t(0x7FF800000000ABCD));
}

// The seed makes bands in a list distinguishable: seed 1 gives min 0.1, max 1001 and branchId 41.
// Seed 0 gives min 0.0, which still differs from the tiny positive default. The name contains <, >
// and & so that escaping is exercised.
void EditBand(BandXml& b, int seed)
{
    b.guid = QStringLiteral("{band-%1}").arg(seed);
    b.name = QStringLiteral("1x <running> & more");
    b.min = 0.1 * seed;
    b.max = 1000.0 + seed;
    b.unit = 5;
    b.detectTp = 3;
    b.ignore = 1;
    b.branchId = 40 + seed;
}

void EditLoop(XmlLoop& l)
{
    l.Name = QStringLiteral("AO 2");
    l.LoopNumber = 2;
    l.Val_4ma = -1.5;
    l.Val_20ma = 12.25;
    l.Val_Lower = 3.8;
    l.Val_Higher = 20.5;
    l.Val_OverLoad = 21.0;
    // Negative zero replaces the default 3.5, so this member also tests that the sign is kept.
    l.Val_ICP = NegativeZero();
}

void EditRelay(XmlRelay& r)
{
    r.Name = QStringLiteral("Relay 3");
    r.RelayNumber = 3;
    r.Val = 7.1;
    r.LowerState = 0;
    r.Latch = 1;
    r.sec_ToAlarm = 15;
    r.sec_ToDealarm = 600;
}

// Appends to MPoints without clearing it, so the group should be empty on entry. Seed 1 gives 18,
// -3 and 2147483647, which covers a negative number and the largest 32-bit int.
void EditGroup(GroupXml& g, int seed)
{
    g.GroupName = QStringLiteral("Pumps %1").arg(seed);
    g.MPoints.Add(new SDS_INT(17 + seed));
    g.MPoints.Add(new SDS_INT(-3));
    g.MPoints.Add(new SDS_INT(2147483647));
}

void EditLabel(Label& l, int seed)
{
    l.guid = QStringLiteral("{label-%1}").arg(seed);
    l.graphType = 3;
    l.isBranch = 1;
    l.itemId = 812;
    l.recordId = 9000 + seed;
    l.type = 2;
    l.displayPart = 5;
    // Brackets and a trailing carriage return are characters that a tag-based text could easily
    // lose or misread.
    l.text = QStringLiteral("BPFO <outer>\r");
    l.text_posX = 123.456;
    // The positive maximum is the value written as MAX. Its negative counterpart on the next line
    // must stay a different value and not turn into the same marker.
    l.text_posY = std::numeric_limits<double>::max();
    l.link_posX = -std::numeric_limits<double>::max();
    l.link_posY = NanPattern();
    l.axeXUnit = 4;
    l._unitX = UnitDesc(UR_Second, UP_Milli);
    // A user-defined unit carries its own name and factor, so the unit member is tested beyond the
    // built-in units.
    l.unitY.SetUserUnit("bar/s", 1250);
    l.value = 1e-300;
}

// Builds a pack that meets the rule of one id more than limits: 3 limits, the last being the
// no-value maximum, and 4 ids. The seed shifts the ids, so seed 1 gives 2 to 5. Elements are
// appended, so both lists should be empty on entry.
void EditPack(LimitsPack& p, int seed)
{
    p.guid = QStringLiteral("{pack-%1}").arg(seed);
    p.name = QStringLiteral("ISO 10816");
    p.bandGuid = QStringLiteral("{band-1}");
    p.stateGuid = QStringLiteral("{state}");
    p.unit = UnitDesc(UR_MeterPerSec, UP_Milli);
    p.detectTp = 1;
    p.limits.Add(new SDS_DOUBLE(2.8));
    p.limits.Add(new SDS_DOUBLE(7.1));
    p.limits.Add(new SDS_DOUBLE(std::numeric_limits<double>::max()));
    for (int id : {1, 2, 3, 4})
        p.alarmId.Add(new SDS_INT(id + seed));
    p.ignore = 1;
}

// One row of the test table. The record type is hidden behind ISDStructure, which lets records of
// unrelated content share the same tests.
struct RecordCase {
    // Serves as the expected tag, the printed form of the case and the suffix of the test name, so
    // it must equal the class name and be unique in the table.
    const char* name;
    // A factory rather than an instance, because tests need several independent records and must
    // not see each other's edits.
    std::function<std::unique_ptr<ISDStructure>()> make;
    // Still holds the unit placeholder where the record has units; compare only after WithUnits.
    const char16_t* defaultText;
    // Sets every member away from its default.
    std::function<void(ISDStructure&)> edit;
};

// Gives a factory for T. The unique_ptr<T> is converted to the base pointer on return, so T must
// derive from ISDStructure.
template <class T>
std::function<std::unique_ptr<ISDStructure>()> Maker()
{
    return [] { return std::make_unique<T>(); };
}

// Wraps a typed edit function so that it accepts the base reference. The static_cast is unchecked,
// so Maker and Editor in one row must name the same T. Callers have to write T out, since it
// cannot be deduced from a lambda.
template <class T>
std::function<void(ISDStructure&)> Editor(std::function<void(T&)> edit)
{
    return [edit](ISDStructure& r) { edit(static_cast<T&>(r)); };
}

// Builds the table on the first call and returns the same vector afterwards. A new row here puts a
// further record type through all the parameterised tests.
const std::vector<RecordCase>& Cases()
{
    static const std::vector<RecordCase> cases = {
        {"BandXml", Maker<BandXml>(), kBandXml, Editor<BandXml>([](BandXml& b) { EditBand(b, 1); })},
        {"BandsXml", Maker<BandsXml>(), kBandsXml, Editor<BandsXml>([](BandsXml& b) {
             // Seeds 0, 1 and 2 make the three bands differ, so a changed order or a repeated
             // element alters the text.
             for (int i = 0; i < 3; ++i)
                 EditBand(*b.BandVect.AddNew(), i);
         })},
        {"GroupXml", Maker<GroupXml>(), kGroupXml, Editor<GroupXml>([](GroupXml& g) { EditGroup(g, 1); })},
        {"GroupsXml", Maker<GroupsXml>(), kGroupsXml, Editor<GroupsXml>([](GroupsXml& g) {
             EditGroup(*g.GroupVect.AddNew(), 1);
             // The untouched group between two filled ones checks that an element with only
             // defaults is kept in its place and takes no values from its neighbour.
             g.GroupVect.AddNew();
             EditGroup(*g.GroupVect.AddNew(), 2);
         })},
        {"XmlTreeParams", Maker<XmlTreeParams>(), kXmlTreeParams, Editor<XmlTreeParams>([](XmlTreeParams& p) {
             p.OnlineInstrument_GUID = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
             p.EnableInOnline = 0;
         })},
        {"XmlLoop", Maker<XmlLoop>(), kXmlLoop, Editor<XmlLoop>(EditLoop)},
        {"XmlRelay", Maker<XmlRelay>(), kXmlRelay, Editor<XmlRelay>(EditRelay)},
        {"XmlCellParams", Maker<XmlCellParams>(), kXmlCellParams, Editor<XmlCellParams>([](XmlCellParams& p) {
             p.ConfirmDtTm = 7.5e11;
             p.ConfirmDtTm_Bckp = 7.25e11;
             p.EnableInOnline = 0;
             EditLoop(p.Loop);
             EditRelay(p.Relay);
         })},
        {"ImgInfoXml", Maker<ImgInfoXml>(), kImgInfoXml, Editor<ImgInfoXml>([](ImgInfoXml& i) {
             i.name = QStringLiteral("pump.png");
             i.width = 640;
             i.height = 480;
         })},
        {"GraphView", Maker<GraphView>(), kGraphView, Editor<GraphView>([](GraphView& v) {
             // Neighbouring integer members get different values, for instance 2, 3 and 4 for
             // Grid, PhaseType and AxeXUnit, so a reader that mixes them up produces a different
             // text.
             v.ViewUnit = UnitDesc(UR_Meter, UP_Micro);
             v.ViewDetectTp = 2;
             v.ViewSpeedUnit = UnitDesc(UR_RPM, UP_None);
             v.ViewType = 1;
             v.Grid = 2;
             v.PhaseType = 3;
             v.AxeXUnit = 4;
             v.ScaleType = 5;
             v.WaterfallAxeZ = 6;
             v.OrderType = 7;
             v.WaterfallAngle = 45.0;
             v.WaterfallOverlap = 0.3;
             v.BandViewType = 8;
             v.LimitViewType = 9;
             v.DisplayLabel = 10;
             v.DisplayUserLabel = 1;
             v.ActivBearingLbl = QStringLiteral("6205;6206");
             v.LegendPos = 11;
             v.SpecAxeTypeX = 12;
             v.SpecAxeTypeY = 13;
         })},
        {"Label", Maker<Label>(), kLabel, Editor<Label>([](Label& l) { EditLabel(l, 1); })},
        {"Labels", Maker<Labels>(), kLabels, Editor<Labels>([](Labels& l) {
             EditLabel(*l.vLabels.AddNew(), 1);
             EditLabel(*l.vLabels.AddNew(), 2);
         })},
        {"LimitsPack", Maker<LimitsPack>(), kLimitsPack, Editor<LimitsPack>([](LimitsPack& p) { EditPack(p, 1); })},
        {"LimPackVect", Maker<LimPackVect>(), kLimPackVect, Editor<LimPackVect>([](LimPackVect& v) {
             EditPack(*v.limVect.AddNew(), 1);
             // A default pack in the middle, again to show that it neither disappears nor picks up
             // the limits of the pack before it.
             v.limVect.AddNew();
             EditPack(*v.limVect.AddNew(), 3);
         })},
    };
    return cases;
}

// GoogleTest finds this overload through the namespace of RecordCase, so it must stay in the same
// one. Failure messages then name the record instead of dumping the bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

// Compared as std::string so that a failure shows both texts.
std::string Std(const QString& text)
{
    return text.toStdString();
}

// Needs no members of its own; it only gives the tests access to the current row through
// GetParam().
class ParamRecords : public testing::TestWithParam<RecordCase>
{
};

// The tag decides whether a text is read at all, as ForeignTagChangesNothing shows, so a renamed
// tag would make stored texts count as foreign.
TEST_P(ParamRecords, TagIsClassName)
{
    EXPECT_EQ(GetParam().make()->GetTag(), QString::fromLatin1(GetParam().name));
}

TEST_P(ParamRecords, DefaultTextIsTheStoredForm)
{
    const auto record = GetParam().make();
    EXPECT_EQ(Std(record->ToText()), Std(WithUnits(GetParam().defaultText)));
}

// Reads the default text into an edited record, not a fresh one, so the reader has to overwrite
// old values. For lists this means replacement: the three bands added to BandsXml must be gone
// after reading an empty BandVect.
TEST_P(ParamRecords, DefaultTextReadsBackToDefaults)
{
    const QString text = WithUnits(GetParam().defaultText);
    const auto record = GetParam().make();
    GetParam().edit(*record);
    // Without a visible edit the final comparison would pass even if FromText did nothing, so the
    // test stops here in that case.
    ASSERT_NE(record->ToText(), text);
    QString error;
    EXPECT_TRUE(record->FromText(text, &error)) << qPrintable(error);
    EXPECT_EQ(Std(record->ToText()), Std(text));
}

// Checks two ways of carrying an edited record over, by text and by CopyTo, each into a new
// record. Comparing texts also covers the NaN and negative zero values, which == could not judge.
TEST_P(ParamRecords, EditedRecordRoundTrips)
{
    const auto source = GetParam().make();
    GetParam().edit(*source);
    const QString text = source->ToText();
    ASSERT_NE(text, WithUnits(GetParam().defaultText));

    const auto read = GetParam().make();
    EXPECT_TRUE(read->FromText(text));
    EXPECT_EQ(Std(read->ToText()), Std(text));

    // The target starts with defaults, so a member that CopyTo leaves out shows its default in the
    // text.
    const auto copy = GetParam().make();
    source->CopyTo(copy.get());
    EXPECT_EQ(Std(copy->ToText()), Std(text));
}

// Old writers added members this version does not know; a stored text may
// also lack members added later. Neither may disturb the known defaults.
TEST_P(ParamRecords, UnknownAndMissingMembersKeepDefaults)
{
    const QString tag = QString::fromLatin1(GetParam().name);
    // The second unknown member contains a nested record with tags of its own, so it has to be
    // skipped as a whole. Both %1 markers are filled with the tag, which makes the outer tags
    // match and leaves only the members unfamiliar.
    const QString text = QStringLiteral("<%1><Colour>255</Colour>\n<Obsolete><SDS_INT><iVal>4</iVal>\n</SDS_INT>\n"
                                        "</Obsolete>\n</%1>\n")
                             .arg(tag);
    const auto record = GetParam().make();
    EXPECT_TRUE(record->FromText(text));
    EXPECT_EQ(Std(record->ToText()), Std(WithUnits(GetParam().defaultText)));
}

// A text of another record type (a column holding the wrong record) is not read.
TEST_P(ParamRecords, ForeignTagChangesNothing)
{
    const auto record = GetParam().make();
    // FromText returns true for a foreign tag and for a null string, so true does not mean that
    // members were read. Both calls use the same record, and its text is compared once at the end.
    EXPECT_TRUE(record->FromText(QStringLiteral("<SDS_INT><iVal>4</iVal>\n</SDS_INT>\n")));
    EXPECT_TRUE(record->FromText(QString()));
    EXPECT_EQ(Std(record->ToText()), Std(WithUnits(GetParam().defaultText)));
}

// The name function labels instances by record, giving names like
// All/ParamRecords.TagIsClassName/BandXml instead of an index. GoogleTest requires these suffixes
// to be unique and non-empty, with no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(All, ParamRecords, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

} // namespace
