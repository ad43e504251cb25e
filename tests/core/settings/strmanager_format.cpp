/*
 * Pins down what FormatPrintf produces and which letters PrintfSignature returns for a format.
 * Most cases are table rows of format, values and expected text run through Check. Well-formed
 * directives must follow printf with Windows integer sizes, while malformed or oversized ones must
 * still give a bounded, predictable text.
 */
#include "settings/StrManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct FormatCase
{
    const char* format;
    QList<PrintfArg> args;
    QString expected;
};

// Uses EXPECT, so one wrong row doesn't hide the rows after it; the format printed with a failure
// tells which row it was.
void Check(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatPrintf(QString::fromUtf8(c.format), c.args), c.expected) << c.format;
}

} // namespace

TEST(FormatPrintf, FollowsPrintfForWellFormedDirectives)
{
    // Integers are cut to the directive's size before printing: -1 under %u wraps to 4294967295,
    // 65537 under %hd leaves 1 after removing 65536. A width is only a minimum, so 12345 under
    // %02d stays whole. Each '*' takes its value before the one it formats.
    Check({
        {"Err %d", {5}, "Err 5"},
        {"%5d|%-5d|%05d|%+d|% d", {42, 42, 42, 42, 42}, "   42|42   |00042|+42| 42"},
        {"%04d/%02d/%02d %2d|%03d|%4d|%d", {2026, 3, 12345, 0, -5, -12, -3}, "2026/03/12345  0|-05| -12|-3"},
        {"%.3d", {7}, "007"},
        {"%x %X %o %#x", {255, 255, 8, 255}, "ff FF 10 0xff"},
        {"%u", {-1}, "4294967295"},
        {"%d", {4294967297LL}, "1"},                 // plain %d reads 32 bits
        {"%I64d %lld", {4294967297LL, -4294967297LL}, "4294967297 -4294967297"},
        {"%hd %hhu", {65537, 257}, "1 1"},
        {"%ld", {2147483648LL}, "-2147483648"},       // long is 32 bits on Windows
        {"%s|%5s|%-5s|%.2s", {"abc", "abc", "abc", "abc"}, "abc|  abc|abc  |ab"},
        {"%ls %S", {QString::fromUtf8("wide \u00b5"), "narrow"}, QString::fromUtf8("wide \u00b5 narrow")},
        {"%c%c", {QChar(u'\u00b5'), 'A'}, QString::fromUtf8("\u00b5A")},
        {"%f|%.2f|%8.3f|%e|%g", {1.5, 2.345, 3.14159, 12345.0, 0.0001}, "1.500000|2.35|   3.142|1.234500e+04|0.0001"},
        {"%*d|%-*d|%.*f", {4, 1, 4, 2, 1, 2.5}, "   1|2   |2.5"},
        {"100%% %s", {"sure"}, "100% sure"},
        {"%s", {"50% of %d"}, "50% of %d"},          // a text alone, as it is
        {"no directives", {}, "no directives"},
    });
}

TEST(FormatPrintf, SurvivesHostileFormats)
{
    // In "%d%n%s" the %n still uses up the value 2 although it writes nothing, so %s gets "x".
    // With one value for three %s, both blanks between them remain.
    Check({
        {"%s %s %s", {"only"}, "only  "},            // missing values show nothing
        {"%d%n%s", {1, 2, "x"}, "1x"},               // %n writes nothing
        {"%d", {"text"}, "text"},                    // a text for a number shows the text
        {"%s|%x", {5, "t"}, "5|t"},
        {"%f", {3}, "3.000000"},
        {"%s", {2.5}, "2.5"},
        {"50%", {}, "50%"},                          // '%' at the end
        {"%y %", {}, "%y %"},                        // unknown directive copied
        {"%-", {}, "%-"},
        {"%p", {255}, "00000000000000FF"},
        {"%c", {0}, ""},
    });
    // Widths are capped at 1024 characters.
    EXPECT_EQ(FormatPrintf("%999999999d", {1}).size(), 1024);
    // A negative width from '*' means left alignment with the width made positive, and the cap
    // then applies to it.
    EXPECT_EQ(FormatPrintf("%*s", {-2000000000, "x"}).size(), 1024);
    // The smallest long long has no positive counterpart of its type, so plain negation would
    // overflow.
    EXPECT_EQ(FormatPrintf("%*s", {std::numeric_limits<long long>::min(), "x"}).size(), 1024);
    // A negative precision counts as none given, so the text isn't cut.
    EXPECT_EQ(FormatPrintf("%.*s|", {std::numeric_limits<long long>::min(), "xy"}), "xy|");
    // The precision is capped at 1024 as well: "1", the point and 1024 digits make 1026.
    EXPECT_EQ(FormatPrintf("%.99999999f", {1.0}).size(), 1026);
    // "1." or similar takes 2 characters, the digits 1024 and "e+308" 5, together 1031. That
    // already exceeds the width, so no padding is added.
    EXPECT_EQ(FormatPrintf("%1024.1024e", {1e308}).size(), 1031);
}

TEST(PrintfSignature, OneLetterPerConsumedValue)
{
    struct Case { const char* format; const char* signature; };
    // Integers and characters give "i", texts "t", reals "r", and each '*' adds an "i" of its own,
    // so "%*.*s" gives "iit". "%%" and unknown directives take no value and give no letter.
    const std::vector<Case> cases = {
        {"Err %d", "i"},
        {"%s of %d", "ti"},
        {"%d of %s", "it"},
        {"%5.2f %e %G", "rrr"},
        {"%*.*s", "iit"},
        {"%c %x %I64u", "iii"},
        {"%p %n", "pn"},
        {"100%% sure %y", ""},
        {"", ""},
        {"50% done", "i"},                           // "% d" is a directive in printf too
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintfSignature(QString::fromUtf8(c.format)), QString::fromLatin1(c.signature)) << c.format;
}
