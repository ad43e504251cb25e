/*
 * Runs a text file parser over a table of small files and compares the items, the skipped-line
 * count, the error text and the record header with what each row expects. Every row brings its own
 * decimal and thousands separators, which the fixture puts in force before parsing and takes back
 * after the test. A second test checks which cell kinds can be imported and as what. Spectra
 * arrive in Lines and time waveforms in Samples, and the other container has to stay empty.
 */
#include "model/TextFileImport.h"

#include "common/NumberText.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<float, float>>; // value, phase (spectra)

struct ParseCase
{
    const char* name;
    TextImportKind kind;
    const char* decimal;
    const char* thousands;
    const char* text;
    // When false, the text must be refused, and of the expectations below just errorPart is
    // compared.
    bool ok;
    Items items;
    // Data lines left out for having the wrong number of fields; blank lines are not counted.
    int skipped;
    double step;
    // Range of the first value of each item, with its sign; the phase plays no part. Both are 0
    // when there are no items.
    float min1, max1;
    const char* errorPart; // for failures
};

constexpr auto kSpec = TextImportKind::Spectrum;
constexpr auto kTime = TextImportKind::TimeWaveform;

const Items kSpecItems = {{1.5f, 10.0f}, {2.5f, 10.0f}, {0.5f, 270.0f}, {3.0f, 0.0f}, {1.0f, 359.5f}};
// A time sample has no phase, so the second number is a filler that the test does not compare.
const Items kTimeItems = {{0.5f, 0}, {-1.5f, 0}, {2.0f, 0}, {0.25f, 0}, {1.0f, 0}};

// The step comes from the first column and needs more than four data lines with rising values;
// otherwise it stays 1. For 0, 0.5, 1, 1.5, 2.25 the expected 0.75 is the distance from the fourth
// line to the fifth, not the 0.5 between the earlier ones. Time steps come out a thousand times
// larger, so 0.0001 gives 0.1.
const std::vector<ParseCase>& Cases()
{
    static const std::vector<ParseCase> cases = {
        {"spectrum", kSpec, ".", " ", "Freq;Amp;Phase\n0;1.5;10\n0.5;2.5;370\n1;0.5;-90\n1.5;3;0\n2.25;1;359.5\n",
         true, kSpecItems, 0, 0.75, 0.5f, 3.0f, ""},
        {"spectrum, decimal comma, CR LF", kSpec, ",", ".",
         "Freq;Amp;Phase\r\n0;1,5;10\r\n0,5 ; 2,5 ; 370\r\n1;0,5;-90\r\n1,5;3;0\r\n2,25;1;359,5\r\n", true,
         kSpecItems, 0, 0.75, 0.5f, 3.0f, ""},
        {"thousands separator of the user", kSpec, ",", ".",
         "h\n0;1.000,5;0\n1;2;0\n", true, {{1000.5f, 0.0f}, {2.0f, 0.0f}}, 0, 1.0, 2.0f, 1000.5f, ""},
        {"spectrum without final line feed keeps its last line", kSpec, ".", " ",
         "Freq;Amp;Phase\n0;1.5;10\n0.5;2.5;370\n1;0.5;-90\n1.5;3;0\n2.25;1;359.5", true, kSpecItems, 0, 0.75,
         0.5f, 3.0f, ""},
        {"four data lines keep step 1", kSpec, ".", " ", "h\n0;1;0\n2;1;0\n4;1;0\n6;1;0\n", true,
         {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0, 1.0, 1.0f, 1.0f, ""},
        {"falling frequencies keep step 1", kSpec, ".", " ", "h\n5;1;0\n4;1;0\n3;1;0\n2;1;0\n1;1;0\n", true,
         {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, 0, 1.0, 1.0f, 1.0f, ""},
        {"heading only", kSpec, ".", " ", "Freq;Amp;Phase\n", true, {}, 0, 1.0, 0.0f, 0.0f, ""},
        {"heading and blank lines", kTime, ".", " ", "t;v\r\n\r\n\n", true, {}, 0, 1.0, 0.0f, 0.0f, ""},
        {"spectrum lines of two and four fields are skipped", kSpec, ".", " ",
         "h\n0;1;5\n1;7\n2;2;6\n3;9;9;9\n4;3;7\n", true, {{1, 5}, {2, 6}, {3, 7}}, 2, 1.0, 1.0f, 3.0f, ""},
        {"time waveform", kTime, ".", " ", "t;v\n0;0.5\n0.0001;-1.5\n0.0002;2\n0.0003;0.25;extra\n0.0004;1\n", true,
         kTimeItems, 0, 0.1, -1.5f, 2.0f, ""},
        {"time waveform, decimal comma, no final line feed", kTime, ",", " ",
         "t;v\r\n0;0,5\r\n0,0001;-1,5\r\n0,0002;2\r\n0,0003;0,25\r\n0,0004;1", true, kTimeItems, 0, 0.1, -1.5f,
         2.0f, ""},
        {"time lines of one field are skipped", kTime, ".", " ", "t;v\n0;4\n0.5\n1;-4\n", true, {{4, 0}, {-4, 0}},
         1, 1.0, -4.0f, 4.0f, ""},
        {"no line feed", kSpec, ".", " ", "0;1;2", false, {}, 0, 0, 0, 0, "no line feed"},
        {"empty file", kTime, ".", " ", "", false, {}, 0, 0, 0, 0, "no line feed"},
        {"a field reads as its leading number, text as 0", kSpec, ".", " ", "h\n0;1;2\n1;abc;2\n", true,
         {{1, 2}, {0, 2}}, 0, 1.0, 0.0f, 1.0f, ""},
        {"units after the numbers and tabs around them", kSpec, ".", " ",
         "f;a;p\n0 Hz;1.25 Hz;10 deg\n\t0.5\t;\t2.5 mm/s\t;\t20\t\n1Hz;x3;-90\n1.5;3;0\n2.25;1;359.5\n", true,
         {{1.25f, 10.0f}, {2.5f, 20.0f}, {0.0f, 270.0f}, {3.0f, 0.0f}, {1.0f, 359.5f}}, 0, 0.75, 0.0f, 3.0f, ""},
        {"amplitude beyond float", kTime, ".", " ", "h\n0;1e39\n", false, {}, 0, 0, 0, 0, "Line 2: field 2"},
        {"no line has the fields", kSpec, ".", " ", "h\n0,1,2\n1,1,2\n", false, {}, 0, 0, 0, 0,
         "None of the 2 data lines"},
    };
    return cases;
}

class TextImportParseTest : public testing::Test
{
protected:
    void UseLocale(const char* decimal, const char* thousands)
    {
        platform::LocaleInfo info;
        info.decimalSeparator = QString::fromLatin1(decimal);
        info.thousandSeparator = QString::fromLatin1(thousands);
        platform::SetLocaleOverride(&info);
        // Has to follow the override, so that the number parser picks up the separators just set.
        ReloadNumberSeparators();
    }
    // Runs even when a fatal check ends the test early, so the separators of the last row do not
    // reach the next test.
    void TearDown() override
    {
        platform::SetLocaleOverride(nullptr);
        ReloadNumberSeparators();
    }
};

TEST_F(TextImportParseTest, ParsesFilesOfBothKinds)
{
    for (const ParseCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        UseLocale(c.decimal, c.thousands);
        TextImportData data;
        // This count and the stale error text are filled in beforehand to show that the parser
        // resets both.
        data.SkippedLines = 99;
        QString error = QStringLiteral("stale");
        const bool ok = ParseTextImport(QByteArray(c.text), c.kind, data, error);
        // Fatal, so the first row with the wrong outcome also ends the run of the rows after it.
        ASSERT_EQ(ok, c.ok) << error.toStdString();
        if (!ok) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart))) << error.toStdString();
            // A refused file must not leave half of its items behind.
            EXPECT_TRUE(data.Lines.empty() && data.Samples.empty());
            continue;
        }
        EXPECT_TRUE(error.isEmpty());
        const bool spectrum = c.kind == kSpec;
        const int n = int(c.items.size());
        // Fatal, because the loop below indexes the parsed items by the expected count.
        ASSERT_EQ(int(spectrum ? data.Lines.size() : data.Samples.size()), n);
        EXPECT_TRUE(spectrum ? data.Samples.empty() : data.Lines.empty());
        for (int i = 0; i < n; ++i) {
            if (spectrum) {
                EXPECT_EQ(data.Lines[i].Value1, c.items[i].first) << i;
                EXPECT_EQ(data.Lines[i].Value2, c.items[i].second) << i;
                EXPECT_EQ(data.Lines[i].Status, 0);
            } else {
                EXPECT_EQ(data.Samples[i].Value, c.items[i].first) << i;
                EXPECT_EQ(data.Samples[i].Status, 0);
            }
        }
        EXPECT_EQ(data.SkippedLines, c.skipped);

        const DynRecordHeader& h = data.Header;
        EXPECT_EQ(h.DataLength, n);
        // Compared with a tolerance, since a difference such as 0.0004 - 0.0003 is not exact in
        // binary.
        EXPECT_NEAR(h.DataStep, c.step, 1e-9);
        EXPECT_EQ(h.Min1, c.min1);
        EXPECT_EQ(h.Max1, c.max1);
        EXPECT_EQ(h.Type, spectrum ? 1 : 0);
        // From here on the header values are the same for each accepted file, whatever its text or
        // kind.
        EXPECT_EQ(h.Avg, 1);
        EXPECT_EQ(h.FFTWindow, 0);
        EXPECT_EQ(h.Speed_Hz, 25.0);
        EXPECT_EQ(h.Instrument, 2);
        EXPECT_EQ(h.MaxSeverityId, 0);
        EXPECT_EQ(h.Min2, 0.0f);
        EXPECT_EQ(h.Max2, 0.0f);
        EXPECT_EQ(h.DC_A, 0.0f);
        EXPECT_EQ(h.DC_B, 0.0f);
    }
}

TEST_F(TextImportParseTest, OnlySpectrumAndTimeKindsImport)
{
    // Cell kind and expected result: 0 for a spectrum, 1 for a time waveform, -1 for a kind that
    // is refused.
    const std::vector<std::pair<int, int>> kinds = {{7, 0}, {8, 0}, {9, 1}, {10, 1}, {1, -1}, {12, -1},
                                                    {13, -1}, {15, -1}, {16, -1}, {19, -1}, {0, -1}};
    for (const auto& [cellKind, expected] : kinds) {
        // Starts as Spectrum, so kinds 9 and 10 pass only if the call really writes its result.
        TextImportKind kind = TextImportKind::Spectrum;
        const bool ok = GetTextImportKind(cellKind, kind);
        EXPECT_EQ(ok, expected >= 0) << cellKind;
        if (ok) {
            EXPECT_EQ(kind == TextImportKind::TimeWaveform, expected == 1) << cellKind;
        }
    }
}

} // namespace
