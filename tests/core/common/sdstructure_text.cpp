/*
 * Pins the exact text that records built on ISDStructure write, and what they make of good or
 * broken text read back. The record types below name their fields in DeclareMembers, which their
 * constructors call; ToText writes those fields as tags in that order, and FromText finds the tags
 * and fills the fields. Some tests compare literal text or bit patterns, others read a written
 * record into a fresh one. The rest cover CopyTo, the pointer list ISDItemVect and several objects
 * of one type alive together. A member whose tag is missing keeps its value, so starting values
 * often differ on purpose from the expected result.
 */
#include "common/SDStructure.h"
#include "common/Units.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The value a default SDS_DOUBLE holds, and the only one written as the word MAX instead of hex
// bytes.
constexpr double kMax = std::numeric_limits<double>::max();

// Doubles are compared by bit pattern because == takes -0.0 and 0.0 for equal and never finds a
// NaN equal to itself.
uint64_t Bits(double d)
{
    return std::bit_cast<uint64_t>(d);
}

// Serves both as a nested record and as a list element, so its defaults (-1 and empty text) show
// up in the tests of SampleRec.
class InnerRec : public ISDStructure
{
public:
    // n has no initialiser; its -1 comes from the declaration, so the constructor has to make this
    // call. Within a constructor the virtual call reaches this class's own override, and the
    // members already exist by then.
    InnerRec() : ISDStructure(QStringLiteral("InnerRec")) { DeclareMembers(); }
    int32_t n;
    QString s;

protected:
    void DeclareMembers() override
    {
        AddInt("n", n, -1);
        AddText("s", s);
    }
};

// A nested record held through a pointer lies elsewhere in every object, so
// objects of this type cannot all use the first one's member places.
class HeldRec : public ISDStructure
{
public:
    // held must be built in the initialiser list: DeclareMembers dereferences it, and the
    // constructor body runs only after the members are set up.
    HeldRec() : ISDStructure(QStringLiteral("HeldRec")), held(std::make_unique<InnerRec>()) { DeclareMembers(); }
    int32_t first;
    std::unique_ptr<InnerRec> held;
    int32_t last;

protected:
    void DeclareMembers() override
    {
        // The three numbers stand on both sides of the held record, so a wrong place for held or
        // for what follows it would show in first or last.
        AddInt("first", first, 1);
        AddRecord("held", *held);
        AddInt("last", last, 2);
    }
};

// One member of every kind, with defaults that differ from zero.
class SampleRec : public ISDStructure
{
public:
    SampleRec() : ISDStructure(QStringLiteral("SampleRec")) { DeclareMembers(); }
    int32_t i;
    int64_t big;
    double d;
    QString t;
    UnitDesc unit;
    // AddBlob is given no default value, so these initial bytes are what a record keeps when its
    // text has no raw tag.
    unsigned char raw[3] = {1, 2, 3};
    InnerRec inner;
    ISDItemVect<SDS_DOUBLE> limits;
    ISDItemVect<InnerRec> items;

protected:
    void DeclareMembers() override
    {
        // The order of these calls is the order of the tags in the text; moving one changes the
        // strings that FullRecordText expects.
        AddInt("i", i, 7);
        AddInt64("big", big, -5);
        AddDouble("d", d, 1.5);
        AddText("t", t, "x");
        AddBlob("unit", unit);
        // The length is passed by hand and has to match the array, since raw decays to a pointer
        // here.
        AddBlob("raw", raw, 3);
        AddRecord("inner", inner);
        AddList("limits", limits);
        AddList("items", items);
    }
};

// A record with nothing but one list, so the list's text can be checked without other members
// around it.
class LimitsOnly : public ISDStructure
{
public:
    LimitsOnly() : ISDStructure(QStringLiteral("LimitsOnly")) { DeclareMembers(); }
    ISDItemVect<SDS_DOUBLE> limits;

protected:
    void DeclareMembers() override { AddList("limits", limits); }
};

TEST(SDStructure, ExactTextOfSmallRecords)
{
    EXPECT_EQ(SDS_INT(5).ToText(), "<SDS_INT><iVal>5</iVal>\n</SDS_INT>\n");
    // A default SDS_INT holds the largest int32_t and writes it as plain digits; the word MAX is
    // used for doubles only.
    EXPECT_EQ(SDS_INT().ToText(), "<SDS_INT><iVal>2147483647</iVal>\n</SDS_INT>\n");
    EXPECT_EQ(SDS_DOUBLE().ToText(), "<SDS_DOUBLE><dVal>MAX</dVal>\n</SDS_DOUBLE>\n");

    LimitsOnly rec;
    // An empty list still writes its opening and closing tag, with nothing between them.
    EXPECT_EQ(rec.ToText(), "<LimitsOnly><limits></limits>\n</LimitsOnly>\n");
    rec.limits.Add(new SDS_DOUBLE(10.0));
    rec.limits.Add(new SDS_DOUBLE());
    // 10.0 has the bits 0x4024000000000000. Its bytes are written lowest first, six times 00, then
    // 24 and 40, which gives DX0000000000002440.
    EXPECT_EQ(rec.ToText(),
              "<LimitsOnly><limits><SDS_DOUBLE><dVal>DX0000000000002440</dVal>\n"
              "</SDS_DOUBLE>\n"
              "<SDS_DOUBLE><dVal>MAX</dVal>\n"
              "</SDS_DOUBLE>\n"
              "</limits>\n"
              "</LimitsOnly>\n");
}

TEST(SDStructure, FullRecordText)
{
    SampleRec rec;
    // A blob is a nine-character decimal byte count followed by the bytes as hex in memory order.
    // Here the count is 000000036, and each 5 appears as 05000000.
    rec.unit = UnitDesc(5, 5);
    rec.t = "a<b>";
    rec.inner.n = 3;
    // AddNew puts a default element in the list and returns it, so only s is changed here and n is
    // still written as -1.
    rec.items.AddNew()->s = "q";
    EXPECT_EQ(rec.ToText(),
              "<SampleRec><i>7</i>\n"
              "<big>-5</big>\n"
              "<d>DX000000000000F83F</d>\n"
              "<t>a&$&lt##b&$&gt##</t>\n"
              "<unit>000000036240000000500000005000000000000000000000000000000000000000000000000000000</unit>\n"
              "<raw>000000003010203</raw>\n"
              "<inner><InnerRec><n>3</n>\n<s></s>\n</InnerRec>\n</inner>\n"
              "<limits></limits>\n"
              "<items><InnerRec><n>-1</n>\n<s>q</s>\n</InnerRec>\n</items>\n"
              "</SampleRec>\n");
}

TEST(SDStructure, DoublesKeepEveryBit)
{
    struct Case {
        uint64_t bits;
        const char* text;
    };
    // Infinities, denormals, both zeros and NaN payloads have to survive. The smallest denormal
    // has bits 1 and so starts with 01; -kMax has no word of its own and goes out as hex.
    const std::vector<Case> cases = {
        {Bits(10.0), "DX0000000000002440"},
        {Bits(kMax), "MAX"},
        {Bits(-kMax), "DXFFFFFFFFFFFFEFFF"},
        {Bits(0.0), "DX0000000000000000"},
        {Bits(-0.0), "DX0000000000000080"},
        {Bits(std::numeric_limits<double>::denorm_min()), "DX0100000000000000"},
        {Bits(std::numeric_limits<double>::min()), "DX0000000000001000"},
        {Bits(std::numeric_limits<double>::infinity()), "DX000000000000F07F"},
        {0x7FF8000000000000ull, "DX000000000000F87F"},
        {0xFFF0000000000001ull, "DX010000000000F0FF"},
        {0x7FF0123456789ABCull, "DXBC9A78563412F07F"},
    };
    for (const Case& c : cases) {
        const SDS_DOUBLE written(std::bit_cast<double>(c.bits));
        const QString text = written.ToText();
        EXPECT_EQ(text, QString("<SDS_DOUBLE><dVal>%1</dVal>\n</SDS_DOUBLE>\n").arg(c.text));
        // Starts from an unrelated number, so a value that was never assigned cannot pass for one
        // that was read.
        SDS_DOUBLE read(123.0);
        EXPECT_TRUE(read.FromText(text));
        // The NaN cases would fail a comparison of the doubles themselves, even with all bits
        // restored.
        EXPECT_EQ(Bits(read.dVal), c.bits) << c.text;
    }
}

TEST(SDStructure, DoubleValueForms)
{
    // before is what the member holds ahead of reading. It matters for DX values, which may leave
    // some bytes alone.
    struct Case {
        const char* value;
        uint64_t before;
        uint64_t after;
    };
    const uint64_t ten = Bits(10.0);
    // Plain numbers are read as far as they parse, and without any number the result is 0, not the
    // old value. MAX counts only in exactly this spelling. After DX the digits go in pairs: a lone
    // last digit is dropped, so DX0 keeps 0x55; G1 gives byte 0 and 1G gives byte 1; digits beyond
    // eight bytes are ignored.
    const std::vector<Case> cases = {
        {"2.5", ten, Bits(2.5)},
        {"  -1e3xyz", ten, Bits(-1000.0)},
        {"+0.125", ten, Bits(0.125)},
        {"-0", ten, Bits(-0.0)},
        {"abc", ten, 0},
        {"", ten, 0},
        {"max", ten, 0},
        {" MAX", ten, 0},
        {"MAX", ten, Bits(kMax)},
        {"1e999", ten, Bits(std::numeric_limits<double>::infinity())},
        {"-1e-999", ten, Bits(-0.0)},
        {"4.9406564584124654e-324", ten, 1},
        // "DX" values replace only the bytes they give, in memory order.
        {"DX00", 0x00000000000000FFull, 0},
        {"DXab", 0, 0xAB},
        {"DXAB0", 0, 0xAB},
        {"DX0", 0x55, 0x55},
        {"DX", 0x55, 0x55},
        {"DXG1", 0x55, 0},
        {"DX1G", 0x55, 0x01},
        {"DX0000000000002440FFFF", 0, ten},
        {"DX", ten, ten},
    };
    for (const Case& c : cases) {
        SDS_DOUBLE rec(std::bit_cast<double>(c.before));
        // A value that is no number, such as abc, is not an error: the call still returns true.
        EXPECT_TRUE(rec.FromText(QString("<SDS_DOUBLE><dVal>%1</dVal></SDS_DOUBLE>").arg(c.value)));
        EXPECT_EQ(Bits(rec.dVal), c.after) << c.value;
    }
}

TEST(SDStructure, IntegerValueForms)
{
    // Leading blanks and a sign are accepted, reading stops at the first character that does not
    // fit, and numbers out of range stop at the nearest limit: 99999999999 becomes INT_MAX.
    const std::vector<std::pair<const char*, int32_t>> ints = {
        {"42", 42}, {" 42abc", 42}, {"-7", -7}, {"+3", 3}, {"x", 0}, {"", 0}, {"--1", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& [value, expected] : ints) {
        // 11 is none of the expected results, so the zeros for x and the empty value show that the
        // member was overwritten.
        SDS_INT rec(11);
        rec.FromText(QString("<SDS_INT><iVal>%1</iVal></SDS_INT>").arg(value));
        EXPECT_EQ(rec.iVal, expected) << value;
    }

    // The same rules in 64 bits. Exponents are not understood: 1e5 stops at the e and gives 1.
    const std::vector<std::pair<const char*, int64_t>> bigs = {
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"123456789012", 123456789012LL},
        {"1e5", 1},
    };
    for (const auto& [value, expected] : bigs) {
        SampleRec rec;
        rec.FromText(QString("<SampleRec><big>%1</big></SampleRec>").arg(value));
        EXPECT_EQ(rec.big, expected) << value;
        SampleRec back;
        back.FromText(rec.ToText());
        EXPECT_EQ(back.big, expected);
    }
}

TEST(SDStructure, TextEscapes)
{
    struct Case {
        QString value;
        QString written;
        QString readBack;
    };
    // Only < and > are replaced on writing. Reading drops line feeds but keeps carriage returns,
    // and turns anything that looks like an escape into its character. So a text with line feeds,
    // or one already containing &$&lt##, does not come back as it was.
    const std::vector<Case> cases = {
        {"a<b", "a&$&lt##b", "a<b"},
        {"<x>", "&$&lt##x&$&gt##", "<x>"},
        {"&$&", "&$&", "&$&"},
        {"line\nfeed\r\n", "line\nfeed\r\n", "linefeed\r"},
        {"&$&lt##", "&$&lt##", "<"},
        {QString::fromUtf8("\u00B5m \u00B0C \u2603"), QString::fromUtf8("\u00B5m \u00B0C \u2603"),
         QString::fromUtf8("\u00B5m \u00B0C \u2603")},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        InnerRec rec;
        rec.s = c.value;
        const QString text = rec.ToText();
        EXPECT_EQ(text, "<InnerRec><n>-1</n>\n<s>" + c.written + "</s>\n</InnerRec>\n");
        InnerRec back;
        back.FromText(text);
        EXPECT_EQ(back.s, c.readBack) << c.value.toStdString();
    }
}

TEST(SDStructure, RoundTripRestoresEveryMember)
{
    SampleRec rec;
    rec.i = INT_MIN;
    rec.big = std::numeric_limits<int64_t>::min();
    rec.d = -0.0;
    rec.t = "<tag> & text";
    rec.unit.SetUserUnit("mm/s^2", 1252);
    rec.raw[0] = 0xFF;
    rec.inner.n = 42;
    rec.inner.s = "in<ner>";
    rec.limits.Add(new SDS_DOUBLE(std::numeric_limits<double>::denorm_min()));
    rec.limits.Add(new SDS_DOUBLE(kMax));
    InnerRec* item = rec.items.AddNew();
    item->n = 1;
    // Unescaped, this text would close the list early. Written as &$&lt##/items&$&gt## it is
    // ordinary content.
    item->s = "</items>";
    rec.items.AddNew();

    SampleRec back;
    // Reading must replace the list, not append to it: with this element kept, the count below
    // would be 3 instead of 2.
    back.limits.AddNew();
    EXPECT_TRUE(back.FromText(rec.ToText()));
    EXPECT_EQ(back.ToText(), rec.ToText());
    EXPECT_EQ(back.i, INT_MIN);
    EXPECT_EQ(Bits(back.d), Bits(-0.0));
    EXPECT_EQ(back.t, rec.t);
    EXPECT_TRUE(back.unit.IsEqual(rec.unit));
    EXPECT_EQ(back.unit.UserText(), QByteArray("mm/s^2"));
    EXPECT_EQ(back.raw[0], 0xFF);
    EXPECT_EQ(back.inner.s, "in<ner>");
    ASSERT_EQ(back.limits.GetCount(), 2);
    // The smallest denormal is the bit pattern 1; as decimal text with few digits it could be
    // lost.
    EXPECT_EQ(Bits(back.limits.GetAt(0)->dVal), 1u);
    ASSERT_EQ(back.items.GetCount(), 2);
    EXPECT_EQ(back.items.GetAt(0)->s, "</items>");
    EXPECT_EQ(back.items.GetAt(1)->n, -1);
}

TEST(SDStructure, ReadingKeepsMissingMembersAndTakesFirstDuplicate)
{
    SampleRec rec;
    rec.i = 99;
    // Text outside the record, loose text inside it and the unknown tag zzz are skipped without an
    // error. The nested record follows the same rule as the outer one: s is set and the absent n
    // stays -1.
    EXPECT_TRUE(rec.FromText("junk <SampleRec>noise<zzz>1</zzz><d>MAX</d><t>one</t><t>two</t>"
                             "<inner><InnerRec><s>deep</s></InnerRec></inner></SampleRec> tail"));
    EXPECT_EQ(rec.i, 99);
    EXPECT_EQ(rec.big, -5);
    EXPECT_EQ(rec.d, kMax);
    EXPECT_EQ(rec.t, "one");
    EXPECT_EQ(rec.inner.n, -1);
    EXPECT_EQ(rec.inner.s, "deep");
    EXPECT_EQ(rec.raw[2], 3);
}

TEST(SDStructure, BlobValues)
{
    struct Case {
        QString value;
        bool ok;
        std::array<unsigned char, 3> bytes;
    };
    // The first nine characters are the count, the rest hex pairs. 000000003AAB gives AA, then
    // half a pair, so the other bytes become zero. A count of -3 takes no bytes and zeroes the
    // field. 00000003 has only eight characters: that is the failure, and the field stays
    // untouched.
    const std::vector<Case> cases = {
        {"000000003AABBCC", true, {0xAA, 0xBB, 0xCC}},
        // More bytes declared than the field holds: only the field is filled.
        {"000000005AABBCCDDEE", true, {0xAA, 0xBB, 0xCC}},
        // Fewer declared, or fewer given: the rest is zero.
        {"000000001AABBCC", true, {0xAA, 0, 0}},
        {"000000003AAB", true, {0xAA, 0, 0}},
        {"000000000", true, {0, 0, 0}},
        {"-00000003AABBCC", true, {0, 0, 0}},
        {"00000003", false, {9, 9, 9}},
        {"", false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SampleRec rec;
        // Nines tell a field that was zeroed from one that was left alone.
        std::memset(rec.raw, 9, sizeof rec.raw);
        QString error;
        // The i tag stands behind the blob, so its value 1 (the default is 7) shows that a failed
        // blob does not stop the reading of later members.
        EXPECT_EQ(rec.FromText("<SampleRec><raw>" + c.value + "</raw><i>1</i></SampleRec>", &error), c.ok)
            << c.value.toStdString();
        EXPECT_EQ(error, c.ok ? QString() : QString("Bin Size ERR"));
        EXPECT_EQ(rec.raw[0], c.bytes[0]) << c.value.toStdString();
        EXPECT_EQ(rec.raw[1], c.bytes[1]);
        EXPECT_EQ(rec.raw[2], c.bytes[2]);
        EXPECT_EQ(rec.i, 1);
    }

    // A short blob inside a nested list element is reported too.
    SampleRec rec;
    // The single character is too short for a count, so unit keeps its default while inner, read
    // before it, keeps its new value. The failure is returned even when no error string is passed.
    EXPECT_FALSE(rec.FromText("<SampleRec><inner><InnerRec><n>4</n></InnerRec></inner>"
                              "<unit>0</unit></SampleRec>"));
    EXPECT_EQ(rec.inner.n, 4);
    EXPECT_TRUE(rec.unit.IsEqual(UnitDesc()));
}

TEST(SDStructure, ListReading)
{
    struct Case {
        QString value;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"<SDS_DOUBLE><dVal>1</dVal></SDS_DOUBLE><SDS_DOUBLE><dVal>2</dVal></SDS_DOUBLE>", {1, 2}},
        // An element without its own members gets the element defaults.
        {"<SDS_DOUBLE></SDS_DOUBLE>", {kMax}},
        // A foreign tag ends the list.
        {"<SDS_DOUBLE><dVal>1</dVal></SDS_DOUBLE><SDS_INT><iVal>2</iVal></SDS_INT>"
         "<SDS_DOUBLE><dVal>3</dVal></SDS_DOUBLE>",
         {1}},
        // An element without its closing tag empties the list.
        {"<SDS_DOUBLE><dVal>1</dVal></SDS_DOUBLE><SDS_DOUBLE><dVal>2</dVal>", {}},
        {"text only", {}},
    };
    for (const Case& c : cases) {
        LimitsOnly rec;
        // One element beforehand shows that a list tag clears the old content, even when its value
        // is empty or broken.
        rec.limits.AddNew();
        rec.FromText("<LimitsOnly><limits>" + c.value + "</limits></LimitsOnly>");
        // Stops the test on a wrong count, because the loop below indexes expected with positions
        // in the list.
        ASSERT_EQ(rec.limits.GetCount(), int(c.expected.size())) << c.value.toStdString();
        for (int k = 0; k < rec.limits.GetCount(); ++k)
            EXPECT_EQ(rec.limits.GetAt(k)->dVal, c.expected[size_t(k)]);
    }
}

TEST(SDStructure, MalformedTextLeavesRecordUnchanged)
{
    SampleRec full;
    full.i = 1;
    full.inner.n = 2;
    full.limits.AddNew();
    full.items.AddNew();
    const QString text = full.ToText();
    const QString defaults = SampleRec().ToText();

    // Every cut before the final closing tag loses that tag: nothing is assigned.
    for (qsizetype length = 0; length < text.size() - 1; ++length) {
        SampleRec rec;
        // Finding no complete record is not reported as a failure; only the unchanged content
        // shows it.
        EXPECT_TRUE(rec.FromText(text.left(length)));
        ASSERT_EQ(rec.ToText(), defaults) << length;
    }
    // Cuts inside the body (tags kept) assign only what is complete; no crash.
    const qsizetype bodyStart = text.indexOf('>') + 1;
    const qsizetype bodyEnd = text.lastIndexOf("</SampleRec>");
    // Runs from an empty body up to the full one. At bodyEnd the whole record is put together
    // again, so only there is the result compared.
    for (qsizetype length = bodyStart; length <= bodyEnd; ++length) {
        SampleRec rec;
        rec.FromText(text.left(length) + "</SampleRec>");
        if (length == bodyEnd) {
            EXPECT_EQ(rec.ToText(), text);
        }
    }

    // Covers a missing or misplaced closing tag, empty tag names, a member that is never closed
    // and a record of another type. None of them may change a member.
    const std::vector<QString> garbage = {
        "<SampleRec>", "</SampleRec><SampleRec>", "<SampleRec></SampleRec>", "<SampleRec><<<>>></SampleRec>",
        "<SampleRec><i>5</SampleRec>", "<SampleRec><></></SampleRec>", "<InnerRec><n>5</n></InnerRec>",
    };
    for (const QString& g : garbage) {
        SampleRec rec;
        rec.FromText(g);
        EXPECT_EQ(rec.ToText(), defaults) << g.toStdString();
    }
}

TEST(SDStructure, CopyTo)
{
    SampleRec source;
    source.i = 3;
    source.limits.AddNew()->dVal = 4.0;
    SampleRec target;
    // Two elements against one in the source, so the count of 1 shows that copying replaces the
    // list.
    target.limits.AddNew();
    target.limits.AddNew();
    const InnerRec* innerBefore = &target.inner;
    source.CopyTo(&target);
    EXPECT_EQ(target.ToText(), source.ToText());
    EXPECT_EQ(target.limits.GetCount(), 1);
    // The copy has elements of its own; with shared pointers, both lists would hold the same
    // object.
    EXPECT_NE(target.limits.GetAt(0), source.limits.GetAt(0));
    EXPECT_EQ(&target.inner, innerBefore);

    source.CopyTo(nullptr);
    SDS_INT other(8);
    // A target of another type is left as it was, as its 8 shows, and a null target is accepted.
    source.CopyTo(&other);
    EXPECT_EQ(other.iVal, 8);
}

// A list member named like its element tag nests same-name elements.
class SameNameNesting : public ISDStructure
{
public:
    SameNameNesting() : ISDStructure(QStringLiteral("SameNameNesting")) { DeclareMembers(); }
    ISDItemVect<SDS_INT> ids;

protected:
    void DeclareMembers() override { AddList("SDS_INT", ids); }
};

TEST(SDStructure, SameNameNestingRoundTrips)
{
    SameNameNesting rec;
    rec.ids.Add(new SDS_INT(1));
    rec.ids.Add(new SDS_INT(2));
    SameNameNesting back;
    // Inside the list tag, the first closing SDS_INT tag belongs to element 1, not to the list.
    // Opening and closing tags have to be paired by depth; ending the list at the first one would
    // lose element 2.
    back.FromText(rec.ToText());
    ASSERT_EQ(back.ids.GetCount(), 2);
    EXPECT_EQ(back.ids.GetAt(1)->iVal, 2);
}

TEST(SDStructure, ItemVectOwnership)
{
    ISDItemVect<SDS_INT> list;
    auto* a = new SDS_INT(1);
    auto* b = new SDS_INT(2);
    EXPECT_TRUE(list.Add(a));
    EXPECT_TRUE(list.Add(b));
    // A pointer already in the list is refused, as is null, and neither changes the count.
    EXPECT_FALSE(list.Add(a));
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(2), nullptr);

    // Remove takes the pointer out without deleting it, and b moves up to index 0. The object is
    // the caller's again, hence the delete below; b is left to the list.
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.GetAt(0), b);
    delete a;

    int sum = 0;
    for (SDS_INT* item : list)
        sum += item->iVal;
    EXPECT_EQ(sum, 2);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace

// Every object of a type reads and writes its own fields, whether it shares
// its type's member table or (a nested record held elsewhere) keeps its own.
TEST(SDStructure, ObjectsOfOneTypeEachUseTheirOwnFields)
{
    // All records stay alive together, each with its own numbers, so a record using another's
    // fields would give the values of a different k. The unique_ptrs keep the objects in place
    // while the vector grows.
    std::vector<std::unique_ptr<HeldRec>> records;
    for (int k = 0; k < 4; ++k) {
        records.push_back(std::make_unique<HeldRec>());
        records.back()->first = 10 + k;
        records.back()->held->n = 20 + k;
        records.back()->held->s = QStringLiteral("s%1").arg(k);
        records.back()->last = 30 + k;
    }
    std::vector<std::unique_ptr<SampleRec>> samples;
    for (int k = 0; k < 3; ++k) {
        samples.push_back(std::make_unique<SampleRec>());
        samples.back()->i = 100 + k;
        samples.back()->inner.s = QStringLiteral("inner %1").arg(k);
    }
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        HeldRec copy;
        // Reading starts only after all the records exist, so this also shows that making later
        // ones did not disturb the earlier ones.
        copy.FromText(records[size_t(k)]->ToText());
        EXPECT_EQ(copy.first, 10 + k);
        EXPECT_EQ(copy.held->n, 20 + k);
        EXPECT_EQ(copy.held->s, QStringLiteral("s%1").arg(k));
        EXPECT_EQ(copy.last, 30 + k);
        EXPECT_EQ(copy.ToText(), records[size_t(k)]->ToText());
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        SampleRec copy;
        // CopyTo goes from one object's fields to another's, so both sides have to find their own
        // places.
        samples[size_t(k)]->CopyTo(&copy);
        EXPECT_EQ(copy.i, 100 + k);
        EXPECT_EQ(copy.inner.s, QStringLiteral("inner %1").arg(k));
    }
}
