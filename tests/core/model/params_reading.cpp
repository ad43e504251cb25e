/*
 * Feeds hand-written texts to the FromText readers of the model records and checks the members
 * that result. Each text is read into a freshly constructed record, so a member the text leaves
 * out must still hold its constructor value afterwards. Two tests skip the parser and call
 * BelongsToGraph and HasValidRanges on objects built in code, driven by small case tables. List
 * counts are checked with ASSERT before elements are fetched by index, while EXPECT lets the
 * remaining checks of a test run on after a mismatch.
 */
#include "model/BandXml.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Reading stored texts that are not this writer's complete form: missing
// members, foreign tags, members out of order, texts of other writers.

namespace {

// The stored word MAX reads as this value, and it is also the upper edge of a band that stores
// none, so exact comparison works for both.
constexpr double kNoValue = std::numeric_limits<double>::max();

TEST(ParamReading, EmptyBranchParamsColumnGivesOnlineEnabledWithoutUnit)
{
    XmlTreeParams params;
    // A null string offers no member to read, so the checks below describe the constructor's
    // defaults.
    params.FromText(QString());
    EXPECT_TRUE(params.OnlineInstrument_GUID.isEmpty());
    EXPECT_EQ(params.EnableInOnline, 1);
}

TEST(ParamReading, BandWithoutEdgesCoversWholeAxis)
{
    BandXml band;
    // The brackets in the name are stored escaped, which keeps them apart from real tags: &$&lt##
    // must come back as < and &$&gt## as >.
    ASSERT_TRUE(band.FromText(QStringLiteral("<BandXml><guid>{B1}</guid>\n<unit>5</unit>\n<name>1x &$&lt##rpm&$&gt##</name>\n"
                                             "</BandXml>\n")));
    EXPECT_EQ(band.guid, QStringLiteral("{B1}"));
    EXPECT_EQ(band.name, QStringLiteral("1x <rpm>"));
    EXPECT_EQ(band.unit, 5);
    // min() is the smallest positive normal double, not the most negative one, so the default
    // lower edge lies just above zero.
    EXPECT_EQ(band.min, std::numeric_limits<double>::min());
    EXPECT_EQ(band.max, kNoValue);
    EXPECT_EQ(band.detectTp, 0);
    EXPECT_EQ(band.ignore, 0);
    EXPECT_EQ(band.branchId, -1);
}

TEST(ParamReading, CellParamsWithoutLoopKeepLoopDefaults)
{
    XmlCellParams params;
    // Relay members reversed and an unknown one among them.
    ASSERT_TRUE(params.FromText(QStringLiteral(
        "<XmlCellParams><ConfirmDtTm>DX0000000000002440</ConfirmDtTm>\n<EnableInOnline>0</EnableInOnline>\n"
        "<Relay><XmlRelay><sec_ToDealarm>30</sec_ToDealarm>\n<Hysteresis>2</Hysteresis>\n<Latch>1</Latch>\n"
        "<RelayNumber>2</RelayNumber>\n<Val>MAX</Val>\n</XmlRelay>\n</Relay>\n</XmlCellParams>\n")));
    // The DX form spells the eight bytes of a double, lowest first. The closing 2440 therefore
    // gives 0x4024000000000000, which is 10.0, and since no rounding is involved the comparison
    // can be exact.
    EXPECT_EQ(params.ConfirmDtTm, 10.0);
    EXPECT_EQ(params.ConfirmDtTm_Bckp, 0.0);
    EXPECT_EQ(params.EnableInOnline, 0);

    // The text has no Loop member at all, so the nested record must be left as constructed,
    // including its non-zero values.
    EXPECT_TRUE(params.Loop.Name.isEmpty());
    EXPECT_EQ(params.Loop.LoopNumber, -1);
    EXPECT_EQ(params.Loop.Val_4ma, 0.0);
    EXPECT_EQ(params.Loop.Val_20ma, 10.0);
    EXPECT_EQ(params.Loop.Val_Lower, 4.0);
    EXPECT_EQ(params.Loop.Val_Higher, 22.0);
    EXPECT_EQ(params.Loop.Val_OverLoad, 24.0);
    EXPECT_EQ(params.Loop.Val_ICP, 3.5);

    // Members are matched by tag, not position: sec_ToDealarm comes first in the text and still
    // reaches its own field, and Hysteresis is passed over. LowerState and sec_ToAlarm are absent
    // and keep 1 and 0.
    EXPECT_EQ(params.Relay.RelayNumber, 2);
    EXPECT_EQ(params.Relay.Val, kNoValue);
    EXPECT_EQ(params.Relay.LowerState, 1);
    EXPECT_EQ(params.Relay.Latch, 1);
    EXPECT_EQ(params.Relay.sec_ToAlarm, 0);
    EXPECT_EQ(params.Relay.sec_ToDealarm, 30);
}

// The graph windows fall back to the global settings for a view with all
// defaults; a damaged or foreign column must give exactly that view.
TEST(ParamReading, UnreadableGraphViewColumnKeepsAllDefaults)
{
    const QString defaults = GraphView().ToText();
    // The cases are no text, another record's tag, an opening tag that is never closed, and a
    // closing tag ahead of the opening one. The last two carry ViewType 2, so a reader that stored
    // members before it had found both outer tags would leave that 2 behind.
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral("<Labels><vLabels></vLabels>\n</Labels>\n"),
        QStringLiteral("<GraphView><ViewType>2</ViewType>\n"),
        QStringLiteral("</GraphView><ViewType>2</ViewType>\n<GraphView>"),
    };
    for (const QString& text : texts) {
        GraphView view;
        view.FromText(text);
        // Comparing whole texts covers all that ToText writes, but both sides come from GraphView,
        // so a changed default would go unnoticed. The checks below pin some of the actual values.
        EXPECT_EQ(view.ToText(), defaults) << qPrintable(text);
        EXPECT_TRUE(view.ViewUnit.IsEqual(UnitDesc()));
        EXPECT_EQ(view.ViewType, 0);
        EXPECT_EQ(view.DisplayUserLabel, -1);
        EXPECT_EQ(view.WaterfallAngle, -1.0);
    }
}

TEST(ParamReading, LabelGraphKinds)
{
    struct Case {
        int graphType;
        int graphKind;
        bool shown;
    };
    // Types 0 and -1 are shown on the kinds tried here, while a positive type needs the equal
    // kind: 3 on 3 is shown, 3 on 7 is not.
    const Case cases[] = {
        {0, 3, true}, {0, 7, true}, {-1, 3, true}, {3, 3, true}, {3, 7, false}, {7, 3, false},
    };
    for (const Case& c : cases) {
        Label label;
        label.graphType = c.graphType;
        EXPECT_EQ(label.BelongsToGraph(c.graphKind), c.shown) << c.graphType << " on " << c.graphKind;
    }
}

TEST(ParamReading, LimitsPackNeedsOneAlarmIdMoreThanLimits)
{
    struct Case {
        int limits;
        int alarmIds;
        bool valid;
    };
    // The id count must be exactly one above the limit count: 3 limits go with 4 ids, not with 3
    // or 5. Without limits one id is still required, so an empty pack is not valid.
    const Case cases[] = {
        {3, 3, false}, {3, 4, true}, {3, 5, false}, {0, 1, true}, {0, 0, false},
    };
    for (const Case& c : cases) {
        LimitsPack pack;
        // The new elements are handed to the lists, and nothing in this test deletes them.
        for (int i = 0; i < c.limits; ++i)
            pack.limits.Add(new SDS_DOUBLE(1.0 + i));
        for (int i = 0; i < c.alarmIds; ++i)
            pack.alarmId.Add(new SDS_INT(i + 1));
        EXPECT_EQ(pack.HasValidRanges(), c.valid) << c.limits << " limits, " << c.alarmIds << " alarm ids";
    }
}

// A pack as another writer may have stored it: a decimal limit, the no-value
// marker, and a unit of mm/s.
TEST(ParamReading, StoredLimitsPackReadsEveryValueForm)
{
    const QString text = QStringLiteral(
        "<LimPackVect><limVect><LimitsPack><guid>{P1}</guid>\n<bandGuid>{B1}</bandGuid>\n"
        "<unit>000000036240000000500000005000000000000000000000000000000000000000000000000000000</unit>\n"
        "<detectTp>2</detectTp>\n"
        "<limits><SDS_DOUBLE><dVal>2.5</dVal>\n</SDS_DOUBLE>\n<SDS_DOUBLE><dVal>DX0000000000001C40</dVal>\n"
        "</SDS_DOUBLE>\n<SDS_DOUBLE><dVal>MAX</dVal>\n</SDS_DOUBLE>\n</limits>\n"
        "<alarmId><SDS_INT><iVal>1</iVal>\n</SDS_INT>\n<SDS_INT><iVal>2</iVal>\n</SDS_INT>\n"
        "<SDS_INT><iVal>3</iVal>\n</SDS_INT>\n<SDS_INT><iVal>4</iVal>\n</SDS_INT>\n</alarmId>\n"
        "</LimitsPack>\n<LimitsPack><name>second</name>\n</LimitsPack>\n</limVect>\n</LimPackVect>\n");
    LimPackVect packs;
    ASSERT_TRUE(packs.FromText(text));
    ASSERT_EQ(packs.limVect.GetCount(), 2);

    const LimitsPack* pack = packs.limVect.GetAt(0);
    EXPECT_EQ(pack->guid, QStringLiteral("{P1}"));
    EXPECT_EQ(pack->bandGuid, QStringLiteral("{B1}"));
    EXPECT_TRUE(pack->stateGuid.isEmpty());
    EXPECT_TRUE(pack->unit.IsEqual(UnitDesc(UR_MeterPerSec, UP_Milli)));
    EXPECT_EQ(pack->detectTp, 2);
    ASSERT_EQ(pack->limits.GetCount(), 3);
    // One list mixes a decimal, a DX bit pattern and MAX, so the spelling has to be recognised for
    // each element separately.
    EXPECT_EQ(pack->limits.GetAt(0)->dVal, 2.5);
    EXPECT_EQ(pack->limits.GetAt(1)->dVal, 7.0);
    EXPECT_EQ(pack->limits.GetAt(2)->dVal, kNoValue);
    ASSERT_EQ(pack->alarmId.GetCount(), 4);
    EXPECT_EQ(pack->alarmId.GetAt(3)->iVal, 4);
    EXPECT_TRUE(pack->HasValidRanges());
    EXPECT_EQ(pack->ignore, 0);

    // This pack stores only a name and must take nothing over from the pack before it. With 0
    // limits and 0 ids it lacks the one id needed, hence the false result.
    const LimitsPack* second = packs.limVect.GetAt(1);
    EXPECT_EQ(second->name, QStringLiteral("second"));
    EXPECT_TRUE(second->unit.IsEqual(UnitDesc()));
    EXPECT_EQ(second->limits.GetCount(), 0);
    EXPECT_FALSE(second->HasValidRanges());
}

TEST(ParamReading, GroupsKeepPointOrder)
{
    GroupsXml groups;
    ASSERT_TRUE(groups.FromText(QStringLiteral(
        "<GroupsXml><GroupVect><GroupXml><GroupName>Fans</GroupName>\n<MPoints><SDS_INT><iVal>12</iVal>\n</SDS_INT>\n"
        "<SDS_INT><iVal>5</iVal>\n</SDS_INT>\n</MPoints>\n</GroupXml>\n</GroupVect>\n</GroupsXml>\n")));
    ASSERT_EQ(groups.GroupVect.GetCount(), 1);
    const GroupXml* group = groups.GroupVect.GetAt(0);
    EXPECT_EQ(group->GroupName, QStringLiteral("Fans"));
    ASSERT_EQ(group->MPoints.GetCount(), 2);
    // The stored order is 12, then 5, so a list that sorted its points would fail here.
    EXPECT_EQ(group->MPoints.GetAt(0)->iVal, 12);
    EXPECT_EQ(group->MPoints.GetAt(1)->iVal, 5);
}

// An image row saved with an empty XmlInfo.
TEST(ParamReading, EmptyImageInfoGivesUnknownSize)
{
    ImgInfoXml info;
    info.FromText(QString());
    EXPECT_TRUE(info.name.isEmpty());
    // The unknown size is -1, which keeps it distinct from a stored size of 0.
    EXPECT_EQ(info.width, -1);
    EXPECT_EQ(info.height, -1);
}

} // namespace
