#include "platform/RichText.h"

#include "platform/CodePage.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

namespace {

// Limits against hostile input: deeper groups share the state of the deepest
// kept one, numbers are clamped, and a fall-back count above 4 would swallow
// text rather than a fall-back character.
constexpr int kMaxDepth = 256;
constexpr int kMaxUnicodeSkip = 4;
// Sizes are in half points, the unit of \fs: 24 is 12 pt, and the range runs from 1 pt to 1638 pt.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
constexpr int kDefaultHalfPoints = 24;

// Windows character sets of the font table and their code pages; 0 (ANSI) and
// 1 (default) use the document's code page.
unsigned CodePageOfCharset(int charset)
{
    // 0 stands for "no page of its own"; FlushBytes then stays with the page given by \ansicpg.
    // Character sets not listed here end up there too.
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// Where the characters of a group go. Char and Word branch on it, so the same word can mean
// different things: \f picks a font in text but opens an entry in the font table.
enum class Destination { Text, Skip, FontTable, ColorTable };

// What a brace group inherits and gives up again: Run copies the top state at '{' and drops the
// copy at '}', so a format or destination set inside a group ends with it.
struct GroupState
{
    Destination dest = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // A number as \f gave it, looked up only when a format or a code page is needed; it may name a
    // font that the table never defines.
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    int color = 0; // index into the colour table; its automatic entries give no colour
    int unicodeSkip = 1;
    int fontEntry = -1; // inside the font table: the entry being read
};

struct FontEntry
{
    QString name;
    unsigned codePage = 0;
};

// Reads one RTF text into one document. Text passes from m_bytes through Char to m_run and then to
// the cursor; whatever changes the font or format has to flush the earlier stage first, or old
// text would take on the new state.
class RtfReader
{
public:
    RtfReader(const QString& rtf, QTextDocument& document) : m_in(rtf), m_doc(document), m_cursor(&document) {}

    // The bottom state is pushed here and never popped, so State() has an element even when the
    // text closes more groups than it opens. Groups still open at the end are simply left open.
    void Run()
    {
        m_stack.push_back(GroupState());
        int depth = 0; // groups opened, including those beyond kMaxDepth
        const int n = int(m_in.size());
        int pos = 0;
        while (pos < n) {
            const QChar c = m_in.at(pos);
            if (c == QLatin1Char('{')) {
                // Pending bytes belong to the outer group and are decoded with its font before the
                // state is copied. A brace also ends the skipping of fall-back characters.
                FlushBytes();
                m_skip = 0;
                ++depth;
                if (int(m_stack.size()) < kMaxDepth)
                    m_stack.push_back(m_stack.back());
                ++pos;
            } else if (c == QLatin1Char('}')) {
                FlushBytes();
                m_skip = 0;
                // Comes after the flush, so that the font name is complete, and before the pop,
                // which takes fontEntry away.
                EndGroupEntry();
                if (depth > 0) {
                    // Pops only for groups that were pushed. The 255th open group brings the stack
                    // to 256 states; the 256th adds none, so its '}' arrives with depth 256 and
                    // pops nothing, and the next one, with depth 255, pops again.
                    if (depth < kMaxDepth && m_stack.size() > 1)
                        m_stack.pop_back();
                    --depth;
                }
                ++pos;
            } else if (c == QLatin1Char('\\')) {
                pos = ReadControl(pos + 1);
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // The bytes are not flushed here, so a double-byte character whose two escapes
                // stand on different lines is still decoded as one.
                ++pos; // line ends of the file carry no meaning
            } else {
                FlushBytes();
                Char(c);
                ++pos;
            }
        }
        // The order matters: decoding the last bytes adds to m_run, which then goes to the
        // document.
        FlushBytes();
        FlushRun();
        if (m_haveTextFormat)
            KeepEmptyBlockFormat(m_textFormat);
    }

private:
    // The reference holds only until Run pushes or pops the next group.
    GroupState& State() { return m_stack.back(); }

    // A control word or symbol after the backslash at pos; the position after it.
    int ReadControl(int pos)
    {
        const int n = int(m_in.size());
        if (pos >= n)
            return pos;
        const QChar c = m_in.at(pos);
        if (!IsAsciiLetter(c)) {
            if (c == QLatin1Char('\'')) {
                // Two hex digits are needed. Otherwise only the \' is dropped and what follows is
                // read as ordinary input.
                const int value = pos + 2 < n ? HexByte(m_in.at(pos + 1), m_in.at(pos + 2)) : -1;
                if (value < 0)
                    return pos + 1;
                // Bytes are only gathered here, without a flush, because the next escape may hold
                // the second half of the same character.
                if (!SkipFallback())
                    m_bytes.append(char(value));
                return pos + 3;
            }
            FlushBytes();
            // A whole symbol counts as one fall-back character. Char asks again further down, but
            // by then nothing is left to skip, so nothing is counted twice.
            if (SkipFallback())
                return pos + 1;
            switch (c.unicode()) {
            case '\\': case '{': case '}':
                Char(c);
                break;
            case '~':
                Char(QChar(0x00A0));
                break;
            case '_':
                Char(QChar(0x2011));
                break;
            case '*':
                // \* marks a destination that readers may ignore, so the rest of the group is
                // dropped. A following \fonttbl or \colortbl still takes effect, since Word tests
                // for these whatever the destination.
                State().dest = Destination::Skip;
                break;
            // A backslash before a line end means \par. With CR LF the CR makes the paragraph and
            // Run passes over the LF.
            case '\n': case '\r':
                Paragraph();
                break;
            case '\t':
                Char(QLatin1Char('\t'));
                break;
            default: // \- and the others: nothing to show
                break;
            }
            return pos + 1;
        }
        const int start = pos;
        while (pos < n && pos - start < 32 && IsAsciiLetter(m_in.at(pos)))
            ++pos;
        while (pos < n && IsAsciiLetter(m_in.at(pos)))
            ++pos; // an overlong word is read whole and ignored below
        const QString word = m_in.mid(start, pos - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (pos < n && m_in.at(pos) == QLatin1Char('-') && pos + 1 < n && m_in.at(pos + 1).isDigit()) {
            negative = true;
            ++pos;
        }
        while (pos < n && m_in.at(pos).unicode() >= '0' && m_in.at(pos).unicode() <= '9') {
            hasParam = true;
            // Further digits are consumed but no longer added, so param stays around 10^12 at most
            // and cannot overflow; the clamp below then brings it into the range of int.
            if (param < 100000000000LL)
                param = param * 10 + (m_in.at(pos).unicode() - '0');
            ++pos;
        }
        // One space belongs to the control word as its delimiter; a second one is text.
        if (pos < n && m_in.at(pos) == QLatin1Char(' '))
            ++pos;
        const long long clamped = std::clamp(negative ? -param : param, -2147483647LL, 2147483647LL);
        // Bytes before the word must be decoded and formatted before the word can change the font
        // or format they were written in.
        if (word != QLatin1String("u"))
            FlushBytes();
        if (word == QLatin1String("u")) {
            FlushBytes();
            // Outside 16 bits the escape is broken: its fall-back is shown instead.
            if (!SkipFallback() && clamped >= -32768 && clamped <= 65535) {
                Unicode(int(clamped));
                m_skip = State().unicodeSkip;
            }
        } else if (!SkipFallback()) {
            Word(word, hasParam, int(clamped));
        }
        return pos;
    }

    void Word(const QString& word, bool hasParam, int param)
    {
        GroupState& s = State();
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        // Destination words are tested before the current destination, so a table or an ignorable
        // part is recognised inside any group. The words after them are read according to the
        // destination already in force.
        if (word == QLatin1String("fonttbl")) {
            s.dest = Destination::FontTable;
        } else if (word == QLatin1String("colortbl")) {
            s.dest = Destination::ColorTable;
            m_colors.clear();
            m_red = m_green = m_blue = 0;
            m_colorSeen = false;
        } else if (IsSkippedDestination(word)) {
            s.dest = Destination::Skip;
        } else if (s.dest == Destination::FontTable) {
            if (word == QLatin1String("f") && hasParam) {
                // Becomes the target of the characters that follow. A number defined again starts
                // over with an empty name and no code page.
                s.fontEntry = param;
                m_fonts[param] = FontEntry();
            } else if (word == QLatin1String("fcharset") && s.fontEntry >= 0) {
                m_fonts[s.fontEntry].codePage = CodePageOfCharset(param);
            }
        } else if (s.dest == Destination::ColorTable) {
            const int value = std::clamp(param, 0, 255);
            // Tells an explicit black, \red0\green0\blue0, from an entry with no components,
            // although all three values are 0 in both cases.
            m_colorSeen = true;
            if (word == QLatin1String("red"))
                m_red = value;
            else if (word == QLatin1String("green"))
                m_green = value;
            else if (word == QLatin1String("blue"))
                m_blue = value;
        } else if (s.dest == Destination::Text) {
            TextWord(word, hasParam, param, on);
        } else if (word == QLatin1String("uc")) {
            s.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
        }
    }

    void TextWord(const QString& word, bool hasParam, int param, bool on)
    {
        GroupState& s = State();
        if (word == QLatin1String("par")) {
            Paragraph();
        } else if (word == QLatin1String("line")) {
            // Stays within the paragraph, unlike \par; AppendEscaped turns the same character back
            // into \line.
            Char(QChar(QChar::LineSeparator));
        } else if (word == QLatin1String("tab")) {
            Char(QLatin1Char('\t'));
        } else if (word == QLatin1String("b")) {
            s.bold = on;
        } else if (word == QLatin1String("i")) {
            s.italic = on;
        } else if (word == QLatin1String("ul") || word == QLatin1String("uld") || word == QLatin1String("uldb") ||
                   word == QLatin1String("ulw") || word == QLatin1String("uldash") || word == QLatin1String("ulth")) {
            s.underline = on;
        } else if (word == QLatin1String("ulnone")) {
            s.underline = false;
        } else if (word == QLatin1String("strike")) {
            s.strike = on;
        } else if (word == QLatin1String("f")) {
            // -1 never has a name in m_fonts, so CurrentFormat sets no family and the document's
            // default font shows.
            s.font = hasParam ? param : -1;
        } else if (word == QLatin1String("fs")) {
            s.halfPoints = hasParam ? std::clamp(param, kMinHalfPoints, kMaxHalfPoints) : kDefaultHalfPoints;
        } else if (word == QLatin1String("cf")) {
            s.color = hasParam ? param : 0;
        } else if (word == QLatin1String("plain")) {
            s.bold = s.italic = s.underline = s.strike = false;
            s.halfPoints = kDefaultHalfPoints;
            s.color = 0;
            s.font = m_defaultFont;
        } else if (word == QLatin1String("uc")) {
            s.unicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
        } else if (word == QLatin1String("ansicpg")) {
            if (param > 0)
                m_codePage = unsigned(param);
        } else if (word == QLatin1String("deff")) {
            // Usually comes before the font table, so only the number is kept. It also becomes the
            // font of the current group, from which inner groups inherit it.
            m_defaultFont = param;
            s.font = param;
        } else if (word == QLatin1String("emdash")) {
            Char(QChar(0x2014));
        } else if (word == QLatin1String("endash")) {
            Char(QChar(0x2013));
        } else if (word == QLatin1String("bullet")) {
            Char(QChar(0x2022));
        } else if (word == QLatin1String("lquote")) {
            Char(QChar(0x2018));
        } else if (word == QLatin1String("rquote")) {
            Char(QChar(0x2019));
        } else if (word == QLatin1String("ldblquote")) {
            Char(QChar(0x201C));
        } else if (word == QLatin1String("rdblquote")) {
            Char(QChar(0x201D));
        }
        // Every other word (paragraph layout, document settings) is ignored.
        m_textFormat = CurrentFormat();
        m_haveTextFormat = true;
    }

    // An empty paragraph keeps the format set inside it, as the writer gives
    // it; the closing brace would otherwise take it back to the defaults.
    void KeepEmptyBlockFormat(const QTextCharFormat& format)
    {
        // An empty block has length 1, for its separator. Text still waiting in m_run is not
        // counted, which is why callers flush the run first.
        if (m_cursor.block().length() > 1)
            return;
        m_cursor.setBlockCharFormat(format);
        m_cursor.setCharFormat(format);
    }

    // Groups whose content is not body text. Without an entry here or a \* in front, the text of
    // such a group would appear in the document.
    static bool IsSkippedDestination(const QString& word)
    {
        static const char* const kSkipped[] = {
            "stylesheet", "info",   "pict",   "object",   "listtable", "listoverridetable", "rsidtbl",
            "generator",  "header", "footer", "headerl",  "headerr",   "footerl",           "footerr",
            "footnote",   "fldinst", "themedata", "colorschememapping", "latentstyles", "datastore",
            "xmlnstbl",   "mmathPr", "filetbl", "revtbl", "pgdsctbl", "nonshppict", "bkmkstart", "bkmkend"};
        for (const char* name : kSkipped) {
            if (word == QLatin1String(name))
                return true;
        }
        return false;
    }

    // True while fall-back characters of a \u are being skipped (one counted).
    bool SkipFallback()
    {
        // One plain character, one \'hh, one symbol or one control word each count as one,
        // whatever its length in the file.
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    void EndGroupEntry()
    {
        GroupState& s = State();
        // Inner groups inherit fontEntry, so this may run more than once for an entry. That does
        // no harm to the trimming, and once the ';' is gone, a later run finds none to remove.
        if (s.dest == Destination::FontTable && s.fontEntry >= 0) {
            FontEntry& f = m_fonts[s.fontEntry];
            f.name = f.name.trimmed();
            if (f.name.endsWith(QLatin1Char(';')))
                f.name.chop(1);
        }
    }

    void Char(QChar c)
    {
        if (SkipFallback())
            return;
        GroupState& s = State();
        switch (s.dest) {
        case Destination::Text:
            AppendText(QString(c));
            break;
        case Destination::FontTable:
            // The ';' ends the name and stays on it as a stop mark until EndGroupEntry removes it;
            // characters after it are dropped.
            if (s.fontEntry >= 0 && m_fonts[s.fontEntry].name.size() < 256 && !m_fonts[s.fontEntry].name.endsWith(QLatin1Char(';')))
                m_fonts[s.fontEntry].name += c;
            break;
        case Destination::ColorTable:
            // The n-th ';' closes entry n - 1. In "{\colortbl ;\red255\green0\blue0;}" entry 0 is
            // automatic and entry 1, used by \cf1, is red.
            if (c == QLatin1Char(';')) {
                // An entry without components is the automatic colour.
                if (m_colors.size() < 4096)
                    m_colors.push_back(m_colorSeen ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSeen = false;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    void Unicode(int value)
    {
        if (State().dest != Destination::Text && State().dest != Destination::FontTable)
            return;
        const char16_t unit = char16_t(value < 0 ? value + 65536 : value);
        const QChar c(unit);
        if (State().dest == Destination::FontTable) {
            Char(c);
            return;
        }
        AppendText(QString(c));
    }

    // Code-page bytes gathered from \'hh escapes, decoded together so that
    // double-byte code pages work.
    void FlushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        unsigned codePage = m_codePage;
        // The current font's character set wins over the document's code page. The lookup uses the
        // state at the time of the flush, so it has to happen before \f or a brace changes that
        // state.
        const auto font = m_fonts.find(State().font);
        if (font != m_fonts.end() && font->second.codePage != 0)
            codePage = font->second.codePage;
        const QString text = MultiByteToWide(bytes, codePage);
        const int saved = m_skip;
        // These bytes already went past SkipFallback when they were gathered, so Char must not
        // count them a second time.
        m_skip = 0;
        for (const QChar c : text)
            Char(c);
        m_skip = saved;
    }

    QTextCharFormat CurrentFormat() const
    {
        const GroupState& s = m_stack.back();
        QTextCharFormat format;
        const auto font = m_fonts.find(s.font);
        if (font != m_fonts.end() && !font->second.name.isEmpty())
            format.setFontFamilies({font->second.name});
        format.setFontPointSize(s.halfPoints / 2.0);
        format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(s.italic);
        format.setFontUnderline(s.underline);
        format.setFontStrikeOut(s.strike);
        // Numbers beyond the table and automatic entries leave the foreground unset, so the text
        // keeps the default colour.
        if (s.color >= 0 && s.color < int(m_colors.size()) && m_colors[size_t(s.color)].isValid())
            format.setForeground(m_colors[size_t(s.color)]);
        return format;
    }

    void AppendText(const QString& text)
    {
        const QTextCharFormat format = CurrentFormat();
        // Equal formats are joined into one insertion. The old run has to go out before
        // m_runFormat is overwritten.
        if (!m_run.isEmpty() && format != m_runFormat)
            FlushRun();
        m_runFormat = format;
        m_run += text;
    }

    void FlushRun()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, m_runFormat);
        m_run.clear();
    }

    void Paragraph()
    {
        if (State().dest != Destination::Text)
            return;
        // The waiting text belongs to the paragraph that ends here, and KeepEmptyBlockFormat can
        // judge whether that is empty only once the text is in the document.
        FlushRun();
        KeepEmptyBlockFormat(CurrentFormat());
        m_cursor.insertBlock(QTextBlockFormat(), CurrentFormat());
    }

    static bool IsAsciiLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }

    static int HexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    static int HexByte(QChar high, QChar low)
    {
        const int h = HexDigit(high), l = HexDigit(low);
        // The result is an int so that 0xFF stays distinct from the -1 for a bad digit; "e9" gives
        // 14 * 16 + 9 = 233.
        return h < 0 || l < 0 ? -1 : h * 16 + l;
    }

    // A reference, not a copy: the text must outlive the reader.
    const QString& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    std::map<int, FontEntry> m_fonts;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSeen = false;
    int m_defaultFont = 0;
    unsigned m_codePage = 0;
    int m_skip = 0;
    QByteArray m_bytes;
    QString m_run;
    QTextCharFormat m_runFormat;
    QTextCharFormat m_textFormat; // after the last word of the text
    bool m_haveTextFormat = false;
};

// Serves both passes of WriteRtf, so the family a fragment puts into the font table is the one
// looked up again when its text is written.
QString FamilyOf(const QTextCharFormat& format, const QTextDocument& document)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.front().isEmpty())
        return families.front();
    return document.defaultFont().family();
}

int HalfPointsOf(const QTextCharFormat& format, const QTextDocument& document)
{
    // A font sized in pixels reports a point size of -1, and a format without a size gives 0;
    // hence the two fall-backs, ending at 12 pt.
    double points = format.fontPointSize();
    if (points <= 0.0)
        points = document.defaultFont().pointSizeF();
    if (points <= 0.0)
        points = kDefaultHalfPoints / 2.0;
    // Rounds to the nearest half point: 10.3 pt gives int(20.6 + 0.5) = 21, which is 10.5 pt when
    // read back.
    return std::clamp(int(points * 2.0 + 0.5), kMinHalfPoints, kMaxHalfPoints);
}

// Text as RTF: 7-bit characters as they are, the rest as \'hh when the ANSI
// code page has them (one character each), else as \uN with \'3f ('?').
void AppendEscaped(QString& out, const QString& text, unsigned codePage)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\t') {
            // The space ends the control word; without it, following letters would join it, and
            // "\tabx" is a different word that the reader ignores.
            out += QLatin1String("\\tab ");
        } else if (u == QChar::LineSeparator || u == '\n' || u == '\r') {
            out += QLatin1String("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            // Control characters, NUL too, kept as escapes: dropping them
            // would change the text between two writes.
            out += QStringLiteral("\\u%1\\'3f").arg(int(u));
        } else {
            bool lossy = false;
            const QByteArray bytes = WideToMultiByte(QString(c), codePage, &lossy);
            if (!lossy && bytes.size() == 1 && !c.isSurrogate()) {
                out += QStringLiteral("\\'%1").arg(unsigned(static_cast<unsigned char>(bytes[0])), 2, 16, QLatin1Char('0'));
            } else {
                // The fall-back as an escape: some readers take "?abc" as one word.
                out += QStringLiteral("\\u%1\\'3f").arg(int(int16_t(u)));
            }
        }
    }
}

} // namespace

// False means that the text was not RTF and was taken over as plain text; the document is filled
// in that case as well.
bool ReadRtf(const QString& rtf, QTextDocument& document)
{
    document.clear();
    if (rtf.isEmpty())
        return true;
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf"))) {
        document.setPlainText(rtf);
        return false;
    }
    RtfReader reader(rtf, document);
    reader.Run();
    return true;
}

QString WriteRtf(const QTextDocument& document)
{
    const unsigned codePage = AnsiCodePage();
    // Font and colour tables in order of first use; font 0 is the document's.
    QStringList fonts{document.defaultFont().family()};
    std::vector<QColor> colors;
    // First pass: the tables stand before the text, so the fonts and colours of the fragments must
    // be known before anything is written.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString family = FamilyOf(format, document);
            if (!fonts.contains(family))
                fonts.push_back(family);
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor color = format.foreground().color();
                if (std::find(colors.begin(), colors.end(), color) == colors.end())
                    colors.push_back(color);
            }
        }
    }

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg%1\\deff0{\\fonttbl").arg(codePage);
    for (int i = 0; i < fonts.size(); ++i) {
        // With \fcharset0 the reader decodes text in this font with the \ansicpg page, the same
        // one AppendEscaped encodes with.
        out += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(i);
        AppendEscaped(out, fonts[i], codePage);
        out += QLatin1String(";}");
    }
    out += QLatin1Char('}');
    if (!colors.empty()) {
        // The lone ';' is the automatic entry 0, so colors[0] is written as \cf1; apply adds 1 for
        // this reason.
        out += QLatin1String("{\\colortbl ;");
        for (const QColor& c : colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        out += QLatin1Char('}');
    }
    out += QLatin1String("\\viewkind4\\uc1\\pard");

    // Attributes are written as they change; the reader starts plain. What
    // ends is written before what begins (other readers keep an attribute
    // running across a size or colour change otherwise).
    bool bold = false, italic = false, underline = false, strike = false;
    // No size is ever -1, so the first call of apply always writes \fs, which also parts \pard
    // from the first text. The other values match the state the reader starts with, so defaults
    // need no words.
    int font = -1, halfPoints = -1, color = 0;
    auto apply = [&](const QTextCharFormat& format) {
        QString words;
        const bool b = format.fontWeight() >= QFont::Bold;
        const bool i = format.fontItalic();
        const bool u = format.fontUnderline();
        const bool st = format.fontStrikeOut();
        if (bold && !b)
            words += QStringLiteral("\\b0");
        if (italic && !i)
            words += QStringLiteral("\\i0");
        if (underline && !u)
            words += QStringLiteral("\\ulnone");
        if (strike && !st)
            words += QStringLiteral("\\strike0");
        const int f = int(fonts.indexOf(FamilyOf(format, document)));
        if (f != font) {
            words += QStringLiteral("\\f%1").arg(f);
            font = f;
        }
        const int fs = HalfPointsOf(format, document);
        if (fs != halfPoints) {
            words += QStringLiteral("\\fs%1").arg(fs);
            halfPoints = fs;
        }
        int cf = 0;
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            cf = int(std::find(colors.begin(), colors.end(), format.foreground().color()) - colors.begin()) + 1;
        if (cf != color) {
            words += QStringLiteral("\\cf%1").arg(cf);
            color = cf;
        }
        if (!bold && b)
            words += QStringLiteral("\\b");
        if (!italic && i)
            words += QStringLiteral("\\i");
        if (!underline && u)
            words += QStringLiteral("\\ul");
        if (!strike && st)
            words += QStringLiteral("\\strike");
        bold = b;
        italic = i;
        underline = u;
        strike = st;
        // One space ends the last word, or "\b" before "old" would be read as \bold. When nothing
        // changed, no space may be written, since it would count as text.
        if (!words.isEmpty()) {
            out += words;
            out += QLatin1Char(' ');
        }
    };

    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \par separates blocks and does not end them: three blocks get two, so reading back adds
        // no empty paragraph at the end.
        if (!first)
            out += QLatin1String("\\par ");
        first = false;
        // An empty block has no fragment to carry its format, so the block's own is written;
        // KeepEmptyBlockFormat picks it up when the text is read.
        if (block.begin().atEnd())
            apply(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            apply(fragment.charFormat());
            AppendEscaped(out, fragment.text(), codePage);
        }
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace platform
