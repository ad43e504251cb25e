/*
 * Formats texts from printf-style directives and moves translated texts between memory and
 * language files. One walker splits a format for both the formatter and the signature builder, so
 * they agree on which directives take values and in what order. Sections keep pointers to the
 * strings they fill; the manager opens one document per language file and hands it to its
 * registered sections in turn. On loading, the English default replaces a translation whose
 * placeholders do not fit. A section must be registered before the manager's load or update to
 * take part in it.
 */
#include "settings/StrManager.h"

#include "platform/Profile.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// constinit guarantees that the zero is in place before any constructor runs, so sections
// constructed during static initialisation of other source files are counted and not reset later.
constinit int g_constructedSections = 0;

// Sections alive now, in construction order; reached through a function so that
// sections constructed during static initialisation find it ready.
QList<CStrSection*>& LivingSections()
{
    // The first section's base constructor creates this list before that section is complete, so
    // at program exit the list is destroyed after the static sections and their destructors can
    // still remove themselves.
    static QList<CStrSection*> sections;
    return sections;
}

// Widths and precisions beyond this are cut: a language file must not be able to
// make one directive produce megabytes.
constexpr int kMaxWidth = 1024;

// A value's text is read into a 512-character buffer.
constexpr int kLngValueBuffer = 512;

// The size an integer is cut to before printing; the value itself travels as 64 bits up to that
// point.
enum class IntSize { Bits8, Bits16, Bits32, Bits64 };

// One parsed directive. The half-open range from begin to end covers its source text, so an
// invalid one can be copied from the format unchanged.
struct Directive
{
    qsizetype begin = 0;   // index of '%'
    qsizetype end = 0;     // one past the conversion character
    QString flags;
    int width = -1;        // -1 none
    // With a star, width stays -1 here; the real width is known only when FormatPrintf takes it
    // from the arguments.
    bool widthStar = false;
    int precision = -1;    // -1 none
    bool precisionStar = false;
    IntSize intSize = IntSize::Bits32;
    QChar conversion;
    bool valid = false;    // false: copied as it stands, consumes nothing
    bool literalPercent = false;
};

bool IsFlag(QChar c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

bool IsConversion(QChar c)
{
    static const QString kConversions = QStringLiteral("diuoxXcCsSZfFeEgGaApn");
    return kConversions.contains(c);
}

// Capping after each digit also keeps the multiplication from overflowing: "99999" runs 9, 99,
// 999, 1024, 1024. The surplus digits are still consumed, and no digits at all give 0, which makes
// "%.f" a precision of 0.
int ReadNumber(const QString& f, qsizetype& i)
{
    int value = 0;
    while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
        value = qMin(kMaxWidth, value * 10 + (f[i].unicode() - u'0'));
        ++i;
    }
    return value;
}

bool StartsWith(const QString& f, qsizetype i, const char16_t* s)
{
    return QStringView(f).mid(i).startsWith(QStringView(s));
}

// Parses the directive that starts with the '%' at index i.
Directive ParseDirective(const QString& f, qsizetype i)
{
    Directive d;
    d.begin = i;
    ++i;
    if (i < f.size() && f[i] == u'%') {
        d.end = i + 1;
        d.literalPercent = true;
        return d;
    }
    // Flags go first so that a leading zero is a flag and not part of the width: "%08d" gives
    // flags "0" and width 8.
    while (i < f.size() && IsFlag(f[i]))
        d.flags += f[i++];
    if (i < f.size() && f[i] == u'*') {
        d.widthStar = true;
        ++i;
    } else if (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
        d.width = ReadNumber(f, i);
    }
    if (i < f.size() && f[i] == u'.') {
        ++i;
        if (i < f.size() && f[i] == u'*') {
            d.precisionStar = true;
            ++i;
        } else {
            d.precision = ReadNumber(f, i);
        }
    }
    // Longer modifiers are tested before their first letters. Otherwise "%lld" would lose one 'l'
    // as a 32-bit modifier and the second 'l' would be taken for an unknown conversion.
    if (StartsWith(f, i, u"I64")) {
        d.intSize = IntSize::Bits64;
        i += 3;
    } else if (StartsWith(f, i, u"I32")) {
        i += 3;
    } else if (StartsWith(f, i, u"hh")) {
        d.intSize = IntSize::Bits8;
        i += 2;
    } else if (StartsWith(f, i, u"ll")) {
        d.intSize = IntSize::Bits64;
        i += 2;
    } else if (i < f.size()) {
        switch (f[i].unicode()) {
        case u'h': d.intSize = IntSize::Bits16; ++i; break;
        case u'l': case u'w': ++i; break; // long is 32 bits on Windows; 'w' marks wide text
        case u'I': case u'j': case u'z': case u't': case u'q': case u'L':
            d.intSize = IntSize::Bits64;
            ++i;
            break;
        default: break;
        }
    }
    if (i < f.size() && IsConversion(f[i])) {
        d.conversion = f[i];
        d.valid = true;
        ++i;
    } else if (i < f.size()) {
        ++i; // an unknown directive is copied with its character
    }
    // The end lies at least one past the '%', even for a '%' that closes the format, so
    // ForEachPiece moves forward on each directive.
    d.end = i;
    return d;
}

// Calls visit for each literal run with a null directive and for each directive with its parsed
// form. "a%db" gives "a", "%d" and "b". The directive is a local of the loop, so visit must not
// keep the pointer.
template <typename Visit>
void ForEachPiece(const QString& f, Visit visit)
{
    qsizetype literalStart = 0;
    qsizetype i = 0;
    while (i < f.size()) {
        if (f[i] != u'%') {
            ++i;
            continue;
        }
        if (i > literalStart)
            visit(QStringView(f).mid(literalStart, i - literalStart), nullptr);
        const Directive d = ParseDirective(f, i);
        visit(QStringView(f).mid(d.begin, d.end - d.begin), &d);
        i = d.end;
        literalStart = i;
    }
    if (i > literalStart)
        visit(QStringView(f).mid(literalStart, i - literalStart), nullptr);
}

// Size and notation are left out on purpose of the comparison: "%d", "%lld", "%x" and "%c" all
// give 'i', so a translation may switch between them.
char SignatureLetter(QChar conversion)
{
    switch (conversion.unicode()) {
    case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A':
        return 'r';
    case u's': case u'S': case u'Z':
        return 't';
    case u'p':
        return 'p';
    case u'n':
        return 'n';
    default:
        return 'i';
    }
}

std::int64_t ToInt64(const PrintfArg::Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    // Large unsigned values wrap to negative ones with the same bits, and the unsigned conversions
    // in FormatOne cast them back without loss.
    if (const auto* u = std::get_if<std::uint64_t>(&v))
        return static_cast<std::int64_t>(*u);
    const double d = std::get<double>(v);
    if (std::isnan(d))
        return 0;
    // Casting a double outside the integer's range is undefined, so both ends are clamped first.
    // The constant is 2 to the 63rd, one more than the largest int64, hence the test with "or
    // equal".
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

double ToDouble(const PrintfArg::Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&v))
        return static_cast<double>(*u);
    return std::get<double>(v);
}

// snprintf with a directive built here from checked pieces and one value of the
// matching type.
template <typename T>
QString CFormat(const std::string& directive, T value)
{
    // The first call only measures, the second writes; the extra byte holds the terminator that
    // snprintf adds and resize drops again. The directive's length modifier and conversion must
    // match T, because snprintf cannot check it.
    const int n = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (n <= 0)
        return QString();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), directive.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return QString::fromLatin1(out);
}

// Rebuilds a directive for snprintf from parsed parts, so none of the format's own text reaches
// the C library. Flags not allowed for the conversion and repeated flags are dropped: flags "--#0"
// with width 8 for 'd' become "%-08lld".
std::string CSpec(const Directive& d, int width, int precision, const char* allowedFlags,
                  const char* length, char conversion)
{
    std::string directive = "%";
    for (QChar c : d.flags) {
        const char ch = static_cast<char>(c.unicode());
        if (std::string_view(allowedFlags).find(ch) != std::string_view::npos
            && directive.find(ch) == std::string::npos)
            directive += ch;
    }
    if (width >= 0)
        directive += std::to_string(width);
    if (precision >= 0)
        directive += "." + std::to_string(precision);
    directive += length;
    directive += conversion;
    return directive;
}

// Never cuts: a width of -1 or one shorter than the text leaves the text as it is.
QString Pad(QString text, int width, bool left)
{
    if (width > text.size()) {
        const QString fill(width - text.size(), u' ');
        text = left ? text + fill : fill + text;
    }
    return text;
}

QString TextOf(const PrintfArg::Value& v)
{
    if (const auto* s = std::get_if<QString>(&v))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&v))
        return QString::number(*u);
    return CFormat("%g", std::get<double>(v));
}

// Turns one value into text according to the directive's conversion. A text given to a numeric
// conversion is shown whole, padded but not cut by the precision. The width and precision
// parameters are the resolved ones; those in the directive may still stand for a star.
QString FormatOne(const Directive& d, int width, int precision, bool left, const PrintfArg::Value& v)
{
    const char conv = static_cast<char>(d.conversion.unicode());
    const bool isText = std::holds_alternative<QString>(v);
    switch (conv) {
    case 's': case 'S': case 'Z': {
        QString text = TextOf(v);
        // The cut comes before the padding, so "%5.3s" of "Tree" gives two blanks and "Tre".
        if (precision >= 0 && precision < text.size())
            text.truncate(precision);
        return Pad(text, width, left);
    }
    case 'c': case 'C': {
        QString text;
        if (isText) {
            text = std::get<QString>(v).left(1);
        } else {
            // Only the low 16 bits make the character. Zero gives an empty text, which keeps a NUL
            // out of the result, but the width is still filled.
            const auto unit = static_cast<char16_t>(ToInt64(v) & 0xFFFF);
            if (unit != 0)
                text = QString(QChar(unit));
        }
        return Pad(text, width, left);
    }
    case 'n':
        return QString();
    case 'p': {
        if (isText)
            return Pad(std::get<QString>(v), width, left);
        const auto bits = static_cast<unsigned long long>(ToInt64(v));
        return Pad(QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0')).toUpper(), width, left);
    }
    case 'd': case 'i': {
        if (isText)
            return Pad(std::get<QString>(v), width, left);
        std::int64_t value = ToInt64(v);
        // The cut follows the directive and not the argument's type: "%hd" of 70000 shows 4464,
        // and "%d" of the unsigned 4294967295 shows -1.
        switch (d.intSize) {
        case IntSize::Bits8: value = static_cast<std::int8_t>(value); break;
        case IntSize::Bits16: value = static_cast<std::int16_t>(value); break;
        case IntSize::Bits32: value = static_cast<std::int32_t>(value); break;
        case IntSize::Bits64: break;
        }
        // The log's plain and zero-filled numbers without the C library's two passes.
        if (precision < 0 && (d.flags.isEmpty() || (d.flags == QLatin1String("0") && value >= 0)))
            return width > 0 ? QString::number(value).rightJustified(width, d.flags.isEmpty() ? u' ' : u'0')
                             : QString::number(value);
        // Negative zero-filled numbers come here because the sign must precede the zeros: "%05d"
        // of -42 is "-0042", where plain justification would give "00-42".
        return CFormat(CSpec(d, width, precision, "-+ 0", "ll", 'd'), static_cast<long long>(value));
    }
    case 'u': case 'o': case 'x': case 'X': {
        if (isText)
            return Pad(std::get<QString>(v), width, left);
        // A negative value becomes its bit pattern before the cut, so "%x" of -1 shows ffffffff
        // and "%hhx" shows ff.
        std::uint64_t value = static_cast<std::uint64_t>(ToInt64(v));
        switch (d.intSize) {
        case IntSize::Bits8: value = static_cast<std::uint8_t>(value); break;
        case IntSize::Bits16: value = static_cast<std::uint16_t>(value); break;
        case IntSize::Bits32: value = static_cast<std::uint32_t>(value); break;
        case IntSize::Bits64: break;
        }
        const char* flags = conv == 'u' ? "-0" : "-0#";
        return CFormat(CSpec(d, width, precision, flags, "ll", conv), static_cast<unsigned long long>(value));
    }
    default: {
        if (isText)
            return Pad(std::get<QString>(v), width, left);
        // Only the real conversions are left here. Integers are converted to double first, since
        // snprintf would otherwise read an argument of the wrong type.
        return CFormat(CSpec(d, width, precision, "-+ #0", "", conv), ToDouble(v));
    }
    }
}

QString ReplaceEscapes(QString text)
{
    if (!text.contains(u'<'))
        return text;
    text.replace(QStringLiteral("<CR>"), QStringLiteral("\r"));
    text.replace(QStringLiteral("<LF>"), QStringLiteral("\n"));
    return text;
}

// The reverse of ReplaceEscapes, applied before writing so that a text with line breaks stays on
// one line of the file.
QString MakeEscapes(QString text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    text.replace(QStringLiteral("\r"), QStringLiteral("<CR>"));
    text.replace(QStringLiteral("\n"), QStringLiteral("<LF>"));
    return text;
}

// A translation is used only when it has as many '%' as its default and its
// placeholders take the same kinds of value in the same order.
bool PlaceholdersAgree(const QString& translation, const QString& englishDefault)
{
    if (!translation.contains(u'%') && !englishDefault.contains(u'%'))
        return true;
    // The count catches what the signature leaves out, namely "%%" and unknown directives. For the
    // default "%s: %d", "%d: %s" is refused because "it" differs from "ti"; two swapped "%d"
    // cannot be noticed.
    return translation.count(u'%') == englishDefault.count(u'%')
        && PrintfSignature(translation) == PrintfSignature(englishDefault);
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool NeedsQuotes(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (IsBlank(value.front()) || IsBlank(value.back()))
        return true;
    // A text already in matching quotes needs a second pair, because reading takes one pair off. A
    // lone quote character does not count as enclosed.
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
}

bool IsExistingFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace

QString FormatPrintf(const QString& format, const QList<PrintfArg>& args)
{
    // A text as it is: what most log lines hand in (their text made before).
    if (args.size() == 1 && format.size() == 2 && format == QLatin1String("%s"))
        if (const auto* text = std::get_if<QString>(&args.front().value()))
            return *text;
    QString out;
    out.reserve(format.size());
    qsizetype next = 0;
    // Hands out the values strictly in order and gives null once they run out; surplus values are
    // ignored.
    auto take = [&]() -> const PrintfArg::Value* {
        return next < args.size() ? &args[next++].value() : nullptr;
    };
    ForEachPiece(format, [&](QStringView piece, const Directive* d) {
        if (!d) {
            out += piece;
            return;
        }
        if (d->literalPercent) {
            out += u'%';
            return;
        }
        if (!d->valid) {
            out += piece;
            return;
        }
        bool left = d->flags.contains(u'-');
        int width = d->width;
        int precision = d->precision;
        // Star width, star precision and value are taken in this order, as in C: "%*.*f" with 8, 2
        // and 3.14159 gives four blanks and "3.14". PrintfSignature lists its letters in the same
        // order.
        if (d->widthStar) {
            const PrintfArg::Value* w = take();
            const std::int64_t value = w ? ToInt64(*w) : 0;
            if (value < 0)
                left = true;
            // The range is tested before the sign is turned, so the smallest 64-bit integer is
            // never negated, which would overflow. -5 gives 5, -5000 gives 1024.
            width = value < -kMaxWidth || value > kMaxWidth ? kMaxWidth
                                                            : static_cast<int>(value < 0 ? -value : value);
        }
        if (d->precisionStar) {
            const PrintfArg::Value* p = take();
            const std::int64_t value = p ? ToInt64(*p) : -1;
            precision = value < 0 ? -1 : static_cast<int>(qMin<std::int64_t>(kMaxWidth, value));
        }
        // "%n" takes its value here too, although FormatOne shows nothing for it, so the values
        // after it stay matched to their directives.
        const PrintfArg::Value* value = take();
        if (value)
            out += FormatOne(*d, width, precision, left, *value);
    });
    return out;
}

// For example "%*d %s %%" gives "iit".
QString PrintfSignature(const QString& format)
{
    QString signature;
    ForEachPiece(format, [&](QStringView, const Directive* d) {
        if (!d || !d->valid)
            return;
        if (d->widthStar)
            signature += u'i';
        if (d->precisionStar)
            signature += u'i';
        signature += QLatin1Char(SignatureLetter(d->conversion));
    });
    return signature;
}

CStrSection::CStrSection(const QString& name) : m_name(name)
{
    ++g_constructedSections;
    LivingSections().append(this);
}

CStrSection::~CStrSection()
{
    // Leaves only the list of living sections. The manager's list keeps its pointer, so a
    // registered section must outlive any further use of the manager.
    LivingSections().removeOne(this);
}

// A null target falls back to the default, so texts registered without a member can still be
// looked up by key.
QString CStrSection::GetText(const QString& key) const
{
    for (const TextEntry& entry : m_texts) {
        if (entry.key == key)
            return entry.target ? *entry.target : entry.englishDefault;
    }
    return QString();
}

CStrSection* CStrSection::FindLiving(const QString& name)
{
    for (CStrSection* section : std::as_const(LivingSections())) {
        if (section->m_name == name)
            return section;
    }
    return nullptr;
}

QList<QString> CStrSection::GetKeys() const
{
    QList<QString> keys;
    keys.reserve(m_texts.size());
    for (const TextEntry& entry : m_texts)
        keys.append(entry.key);
    return keys;
}

QString CStrSection::GetEnglishDefault(const QString& key) const
{
    for (const TextEntry& entry : m_texts) {
        if (entry.key == key)
            return entry.englishDefault;
    }
    return QString();
}

QString CStrSection::GetName() const
{
    return m_name;
}

int CStrSection::GetConstructedCount()
{
    return g_constructedSections;
}

// Keeps the pointer, so the target must stay at its address as long as the section is used;
// members of the section itself do, as sections cannot be copied. A repeated key returns before
// its target is written.
void CStrSection::AddText(const QString& key, QString* target, const QString& englishDefault)
{
    for (const TextEntry& entry : m_texts) {
        if (entry.key == key)
            return;
    }
    m_texts.append(TextEntry{key, target, englishDefault});
    if (target)
        *target = englishDefault;
}

void CStrSection::LoadTexts(const QString& file)
{
    LoadTexts(platform::ProfileDocument(file));
}

void CStrSection::LoadTexts(const platform::ProfileDocument& file)
{
    for (const TextEntry& entry : m_texts) {
        if (!entry.target)
            continue;
        QString text = file.ReadString(m_name, entry.key, entry.englishDefault, kLngValueBuffer);
        if (text.isEmpty())
            text = entry.englishDefault;
        // The mark is removed before the text is used, so "##Open" shows as "Open" until someone
        // translates it.
        if (text.startsWith(QStringLiteral("##")))
            text.remove(0, 2);
        // A mark alone is as good as an empty value.
        if (text.isEmpty())
            text = entry.englishDefault;
        text = ReplaceEscapes(text);
        // The default is expanded as well, so that both sides are compared in the same form and a
        // fallback also gets real line breaks.
        const QString englishText = ReplaceEscapes(entry.englishDefault);
        *entry.target = PlaceholdersAgree(text, englishText) ? text : englishText;
    }
}

void CStrSection::UpdateFile(const QString& file) const
{
    platform::ProfileDocument document(file);
    // The overload for a document only changes the document; saving is left to its caller, which
    // lets the manager save once for all sections.
    UpdateFile(document);
    document.Save();
}

void CStrSection::UpdateFile(platform::ProfileDocument& file) const
{
    // Passed as the default of ReadString, so getting it back tells that the key is not in the
    // file.
    static const QString kProbe = QStringLiteral("aaaaaaa");
    for (const TextEntry& entry : m_texts) {
        const QString present = file.ReadString(m_name, entry.key, kProbe, kLngValueBuffer);
        // An empty value counts as missing too: the profile layer gives it back as
        // empty rather than as the probe.
        const bool missing = present == kProbe || present.isEmpty();
        QString value = MakeEscapes(entry.target ? *entry.target : entry.englishDefault);
        // The mark goes on before the quotes are decided, because it changes the value's ends: "
        // Open" becomes "## Open" and needs none, while "Open " becomes "##Open " and is quoted.
        if (missing)
            value.prepend(QStringLiteral("##"));
        // The profile routines drop blanks at the ends of a value and one pair of
        // enclosing quotes; quotes keep such a text as it is.
        if (NeedsQuotes(value))
            value = u'"' + value + u'"';
        // A null value would delete the key.
        if (value.isNull())
            value = QStringLiteral("");
        file.WriteString(m_name, entry.key, value);
    }
}

CStrManager::CStrManager() = default;

CStrManager::~CStrManager() = default;

void CStrManager::Register(CStrSection* section)
{
    if (!section)
        return;
    const QString name = section->GetName();
    for (const CStrSection* known : std::as_const(m_sections)) {
        // The loop does not stop at a match, so a third section of one name brings two messages.
        if (known->GetName() != name)
            continue;
        const QString text = FormatPrintf(QStringLiteral("TEXTS - 2nd reg section %s"), {name});
        ShowMessage(text, QStringLiteral("ERROR"));
    }
    m_sections.append(section);
}

void CStrManager::LoadLanguage(const QString& file)
{
    // Only the remembered path depends on the file's existence; the sections are loaded either
    // way, so a missing file resets their texts to English.
    m_currentFile = IsExistingFile(file) ? file : QString();
    const platform::ProfileDocument document(file);
    for (CStrSection* section : std::as_const(m_sections))
        section->LoadTexts(document);
}

// Writes what the members hold at this moment, whichever file they came from, and leaves the
// current file as it was. To keep a file's own translations, load that file first.
void CStrManager::UpdateLanguageFile(const QString& file)
{
    // A file that did not exist starts with the byte-order mark alone; the document
    // writes it with every key in one go.
    platform::ProfileDocument document(file);
    for (const CStrSection* section : std::as_const(m_sections))
        section->UpdateFile(document);
    document.Save();
}

QList<CStrSection*> CStrManager::GetSections() const
{
    return m_sections;
}

QString CStrManager::GetCurrentFile() const
{
    return m_currentFile;
}

// An empty function is accepted and brings back the warning log.
void CStrManager::SetMessageFunction(MessageFunction show)
{
    m_show = std::move(show);
}

void CStrManager::ShowMessage(const QString& text, const QString& caption) const
{
    if (m_show)
        m_show(text, caption);
    else
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
}

CStrManager& GetStrManager()
{
    // Created on the first call, so it can be used from constructors that run during static
    // initialisation.
    static CStrManager manager;
    return manager;
}
