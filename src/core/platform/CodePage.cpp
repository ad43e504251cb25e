#include "platform/CodePage.h"

#include <atomic>
#include <functional>
#include <utility>

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

std::atomic<unsigned> g_ansiCodePage{1252};

// glibc iconv names for the Windows code-page numbers.
QByteArray IconvName(unsigned codePage)
{
    switch (codePage) {
    case CP_UTF8: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 51932: return "EUC-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 50220: return "ISO-2022-JP";
    case 874: return "WINDOWS-874";
    default: break;
    }
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    if (codePage >= 1250 && codePage <= 1258)
        return "WINDOWS-" + QByteArray::number(codePage);
    return "CP" + QByteArray::number(codePage);
}

// The five bytes windows-1252 leaves undefined: Windows maps them to the C1
// controls of the same number (iconv rejects them), so 8-bit data round-trips.
bool Is1252Hole(unsigned value)
{
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

unsigned Resolve(unsigned codePage)
{
    return codePage == CP_ACP ? AnsiCodePage() : codePage;
}

// Code pages whose bytes 0x00..0x7F are the ASCII characters, without shift
// states: text in ASCII alone needs no conversion (and no descriptor).
bool KeepsAscii(unsigned codePage)
{
    return codePage == 874 || codePage == 20127 || (codePage >= 1250 && codePage <= 1258) ||
           (codePage >= 28591 && codePage <= 28606);
}

// Code pages whose converters map each character on its own: a text converts
// as its parts do, so runs of ASCII are copied and only the rest goes through
// iconv. Not 1258, whose converter decomposes Vietnamese letters.
bool MapsCharByChar(unsigned codePage)
{
    return KeepsAscii(codePage) && codePage != 1258;
}

// The count of leading ASCII characters; blocks of 16 first, a loop the
// compiler vectorises.
qsizetype AsciiPrefix(const char16_t* text, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 16 <= size; i += 16) {
        char16_t any = 0;
        for (int k = 0; k < 16; ++k)
            any |= text[i + k];
        if (any >= 0x80)
            break;
    }
    while (i < size && text[i] < 0x80)
        ++i;
    return i;
}

bool IsAscii(const QByteArray& bytes)
{
    for (const char b : bytes)
        if (uchar(b) >= 0x80)
            return false;
    return true;
}

// One conversion descriptor for one call; iconv_t must not be shared between threads.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// The output of one conversion: iconv writes at ptr, with left bytes of room.
struct OutBuffer
{
    explicit OutBuffer(qsizetype size) : bytes(size, Qt::Uninitialized), ptr(bytes.data()), left(size_t(size)) {}

    // Doubles the room; the bytes written so far stay.
    void Grow()
    {
        const qsizetype used = ptr - bytes.constData();
        bytes.resize(qMax<qsizetype>(bytes.size() * 2, used + 16));
        ptr = bytes.data() + used;
        left = size_t(bytes.size() - used);
    }
    void Put(const char* data, size_t count)
    {
        while (left < count)
            Grow();
        for (size_t i = 0; i < count; ++i)
            *ptr++ = data[i];
        left -= count;
    }
    // ASCII characters as their bytes.
    void PutAscii(const char16_t* data, size_t count)
    {
        while (left < count)
            Grow();
        for (size_t i = 0; i < count; ++i)
            ptr[i] = char(data[i]);
        ptr += count;
        left -= count;
    }
    QByteArray Take()
    {
        bytes.resize(ptr - bytes.constData());
        return std::move(bytes);
    }

    QByteArray bytes;
    char* ptr;
    size_t left;
};

// What to do where iconv refuses the input (EILSEQ: a character it cannot
// convert; EINVAL: a sequence cut off at the end): skip what the handler
// consumed and write a replacement into out.
using RefusedInput = std::function<void(int error, char*& in, size_t& inLeft, OutBuffer& out)>;

// Runs iconv over the whole input, growing out as needed; stateful encodings
// end with their shift back to the initial state.
void ConvertAll(iconv_t cd, char* in, size_t inLeft, OutBuffer& out, const RefusedInput& refused)
{
    while (inLeft > 0) {
        if (::iconv(cd, &in, &inLeft, &out.ptr, &out.left) != size_t(-1))
            break;
        const int error = errno;
        if (error == E2BIG)
            out.Grow();
        else if (error == EILSEQ || error == EINVAL)
            refused(error, in, inLeft, out);
        else
            break;
    }
    for (;;) {
        if (::iconv(cd, nullptr, nullptr, &out.ptr, &out.left) != size_t(-1) || errno != E2BIG)
            break;
        out.Grow();
    }
}

} // namespace

unsigned AnsiCodePage()
{
    return g_ansiCodePage.load(std::memory_order_relaxed);
}

void SetAnsiCodePage(unsigned codePage)
{
    g_ansiCodePage.store(codePage == CP_ACP ? 1252u : codePage, std::memory_order_relaxed);
}

QByteArray WideToMultiByte(const QString& text, unsigned codePage, bool* usedDefaultChar)
{
    if (usedDefaultChar)
        *usedDefaultChar = false;
    if (text.isEmpty())
        return QByteArray();
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return text.toUtf8();

    const char16_t* const chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    const bool charByChar = MapsCharByChar(codePage);
    // ASCII alone is its own bytes in these code pages.
    if (charByChar && AsciiPrefix(chars, size) == size)
        return text.toLatin1();

    Converter conv(IconvName(codePage).constData(), "UTF-16LE");
    if (!conv.valid()) {
        // Unknown code page: keep ASCII, everything else becomes the default char.
        QByteArray out;
        out.reserve(text.size());
        for (QChar c : text) {
            if (c.unicode() < 0x80) {
                out += char(c.unicode());
            } else if (!c.isLowSurrogate()) {
                out += '?';
                if (usedDefaultChar)
                    *usedDefaultChar = true;
            }
        }
        return out;
    }

    const auto refused = [&](int, char*& inPtr, size_t& inLeft, OutBuffer& o) {
        // Skip one character (a surrogate pair counts as one) and write the default char.
        size_t skip = 2;
        const char16_t u = char16_t(uchar(inPtr[0]) | (uchar(inPtr[1]) << 8));
        if (u >= 0xD800 && u < 0xDC00 && inLeft >= 4) {
            const char16_t low = char16_t(uchar(inPtr[2]) | (uchar(inPtr[3]) << 8));
            if (low >= 0xDC00 && low < 0xE000)
                skip = 4;
        }
        skip = qMin(skip, inLeft);
        inPtr += skip;
        inLeft -= skip;
        const bool hole = codePage == 1252 && skip == 2 && Is1252Hole(u);
        const char replacement = hole ? char(u) : '?';
        o.Put(&replacement, 1);
        if (usedDefaultChar && !hole)
            *usedDefaultChar = true;
    };
    // The characters [first, first + count) through iconv, as UTF-16LE bytes.
    QByteArray in;
    const auto convert = [&](const char16_t* first, qsizetype count, OutBuffer& out) {
        in.resize(count * 2);
        for (qsizetype i = 0; i < count; ++i) {
            in[2 * i] = char(first[i] & 0xFF);
            in[2 * i + 1] = char(first[i] >> 8);
        }
        ConvertAll(conv.get(), in.data(), size_t(in.size()), out, refused);
    };

    if (!charByChar) {
        OutBuffer out(size * 4 + 16);
        convert(chars, size, out);
        return out.Take();
    }
    // Runs of ASCII copied, the runs between them converted. A surrogate pair
    // is never split: both halves lie outside ASCII.
    OutBuffer out(size + 16);
    qsizetype at = 0;
    while (at < size) {
        const qsizetype ascii = AsciiPrefix(chars + at, size - at);
        out.PutAscii(chars + at, size_t(ascii));
        at += ascii;
        qsizetype end = at;
        while (end < size && chars[end] >= 0x80)
            ++end;
        if (end > at)
            convert(chars + at, end - at, out);
        at = end;
    }
    return out.Take();
}

QString MultiByteToWide(const QByteArray& bytes, unsigned codePage)
{
    if (bytes.isEmpty())
        return QString();
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return QString::fromUtf8(bytes);
    if (KeepsAscii(codePage) && IsAscii(bytes))
        return QString::fromLatin1(bytes);

    Converter conv("UTF-16LE", IconvName(codePage).constData());
    if (!conv.valid()) {
        QString out;
        out.reserve(bytes.size());
        for (char b : bytes)
            out += uchar(b) < 0x80 ? QChar(uchar(b)) : QChar(QChar::ReplacementCharacter);
        return out;
    }

    QByteArray in = bytes;
    OutBuffer out(bytes.size() * 4 + 16);
    const auto refused = [&](int error, char*& inPtr, size_t& inLeft, OutBuffer& o) {
        static const char kReplacement[2] = {char(0xFD), char(0xFF)}; // U+FFFD, little-endian
        if (error == EINVAL) {
            // A truncated multi-byte sequence at the end.
            inLeft = 0;
            o.Put(kReplacement, 2);
            return;
        }
        const uchar b = uchar(*inPtr);
        ++inPtr;
        --inLeft;
        if (codePage == 1252 && Is1252Hole(b)) {
            const char control[2] = {char(b), 0};
            o.Put(control, 2);
        } else {
            o.Put(kReplacement, 2);
        }
    };
    ConvertAll(conv.get(), in.data(), size_t(in.size()), out, refused);
    const QByteArray units = out.Take();
    return QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
}

} // namespace platform
