/*
 * Turns records into tagged text and back. A record registers its fields through the Add methods,
 * each of which stores a name, an address and a pair of converter functions in m_members. ToText
 * walks that table and wraps each value in its name and the whole in the record's tag; FromText
 * finds the tag and hands the inside to ReadInner, which matches elements to members by name.
 * Nested records and lists go through the same table, so reading and writing recurse. A false
 * result starts in the blob reader and travels up to FromText, which reports it as text.
 */
#include "common/SDStructure.h"

#include "common/TextHelpers.h"

#include <bit>
#include <charconv>
#include <climits>
#include <limits>
#include <string>

namespace {

// Written as the word MAX instead of its bytes, and the default of SDS_DOUBLE.
constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr int kBlobCountDigits = 9;

const QString& BinSizeError()
{
    static const QString text = QStringLiteral("Bin Size ERR");
    return text;
}

QString Element(const QString& name, const QString& value)
{
    QString out;
    // The 6 covers the characters around the names: two for the opening tag, three for the closing
    // one and the line feed.
    out.reserve(2 * name.size() + value.size() + 6);
    out += QLatin1Char('<');
    out += name;
    out += QLatin1Char('>');
    out += value;
    out += QLatin1String("</");
    out += name;
    out += QLatin1String(">\n");
    return out;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// One pair as scanf "%02X" reads it: two hex digits, or one followed by
// something else; no hex digit in front gives 0.
unsigned char HexPair(QChar high, QChar low)
{
    // For example, 1F gives 31, 7G gives 7 and G7 gives 0.
    const int h = HexDigit(high);
    if (h < 0)
        return 0;
    const int l = HexDigit(low);
    return static_cast<unsigned char>(l < 0 ? h : h * 16 + l);
}

void AppendHex(QString& out, unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += QLatin1Char(digits[byte >> 4]);
    out += QLatin1Char(digits[byte & 0x0F]);
}

bool IsCSpace(char16_t u)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// atoi-like: leading white space, optional sign, digits up to the first other
// character; no digits gives 0; values beyond the type clamp to its range.
template <class Int>
Int ReadInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate towards the sign so the most negative value fits.
    Int value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const Int digit = Int(text[i].unicode() - u'0');
        if (negative) {
            // Tested before multiplying, as signed overflow is undefined. With 32 bits and value
            // -214748364, digit 8 passes and gives -2147483648, while digit 9 makes the bound
            // -214748363 and clamps.
            if (value < (std::numeric_limits<Int>::min() + digit) / 10)
                return std::numeric_limits<Int>::min();
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<Int>::max() - digit) / 10)
                return std::numeric_limits<Int>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

// strtod in the "C" locale (the process locale may use a decimal comma):
// leading white space, sign, decimal digits and exponent, inf/nan; reading
// stops at the first other character; no number gives 0.
double ReadDecimal(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i].unicode()))
        ++i;
    std::string ascii;
    ascii.reserve(size_t(text.size() - i));
    // Stopping at the first non-ASCII character keeps the narrowing to char lossless.
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        ascii += char(text[i].unicode());
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    // std::from_chars accepts a minus but no plus, so the sign is taken off here and put back at
    // the end.
    const bool negative = begin != end && *begin == '-';
    if (begin != end && (*begin == '+' || *begin == '-'))
        ++begin;
    // Without this test from_chars would accept the second sign of a text such as +-5 and return
    // -5.
    if (begin != end && (*begin == '+' || *begin == '-'))
        return 0.0;
    double value = 0.0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::invalid_argument)
        return 0.0;
    // from_chars leaves value unchanged here, so the result is chosen from the text: 1e999 becomes
    // infinity, 1e-999 becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Overflow when the exponent is positive, or without one when the
        // integer part is not 0; otherwise underflow.
        const std::string_view number(begin, size_t(stop - begin));
        const size_t e = number.find_first_of("eE");
        bool overflow;
        if (e != std::string_view::npos)
            overflow = e + 1 < number.size() && number[e + 1] != '-';
        else
            overflow = number.substr(0, number.find('.')).find_first_not_of('0') != std::string_view::npos;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

QString IntToText(const void* field, int)
{
    return QString::number(*static_cast<const int32_t*>(field));
}

bool IntFromText(const QString& value, void* field, int)
{
    *static_cast<int32_t*>(field) = ReadInteger<int32_t>(value);
    return true;
}

QString Int64ToText(const void* field, int)
{
    return QString::number(qlonglong(*static_cast<const int64_t*>(field)));
}

bool Int64FromText(const QString& value, void* field, int)
{
    *static_cast<int64_t*>(field) = ReadInteger<int64_t>(value);
    return true;
}

// The bytes of a double go little-endian whatever the host order, as the
// stored texts were written on little-endian machines.
QString DoubleToText(const void* field, int)
{
    const double value = *static_cast<const double*>(field);
    if (value == kNoValue)
        return QStringLiteral("MAX");
    // The raw bits bring back exactly the same number, which a rounded decimal text might not. 1.0
    // has the bits 3FF0000000000000 and is written as DX000000000000F03F.
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    QString out = QStringLiteral("DX");
    for (int k = 0; k < 8; ++k)
        AppendHex(out, static_cast<unsigned char>(bits >> (8 * k)));
    return out;
}

bool DoubleFromText(const QString& value, void* field, int)
{
    double& target = *static_cast<double*>(field);
    if (value == QLatin1String("MAX")) {
        target = kNoValue;
    } else if (value.startsWith(QLatin1String("DX"))) {
        // Bytes the text has no pair for keep their previous content.
        uint64_t bits = std::bit_cast<uint64_t>(target);
        // A full value has 18 characters. The loop ends at the first incomplete pair, so DX alone
        // leaves the field as it was.
        for (int k = 0; k < 8 && 2 + 2 * k + 1 < value.size(); ++k) {
            const uint64_t byte = HexPair(value[2 + 2 * k], value[3 + 2 * k]);
            bits = (bits & ~(uint64_t(0xFF) << (8 * k))) | (byte << (8 * k));
        }
        target = std::bit_cast<double>(bits);
    } else {
        target = ReadDecimal(value);
    }
    return true;
}

QString TextToText(const void* field, int)
{
    QString text = *static_cast<const QString*>(field);
    // A bare angle bracket inside a value would be taken for a tag when the record is read.
    ReplaceAllText(QStringLiteral("<"), QStringLiteral("&$&lt##"), text);
    ReplaceAllText(QStringLiteral(">"), QStringLiteral("&$&gt##"), text);
    return text;
}

bool TextFromText(const QString& value, void* field, int)
{
    QString text = value;
    ReplaceAllText(QStringLiteral("&$&lt##"), QStringLiteral("<"), text);
    ReplaceAllText(QStringLiteral("&$&gt##"), QStringLiteral(">"), text);
    *static_cast<QString*>(field) = text;
    return true;
}

QString RawBlobToText(const void* field, int size)
{
    return SDBlobToText(static_cast<const unsigned char*>(field), size);
}

bool RawBlobFromText(const QString& value, void* field, int size)
{
    return SDBlobFromText(value, static_cast<unsigned char*>(field), size);
}

} // namespace

QString SDBlobToText(const unsigned char* bytes, int size)
{
    // A negative size is written as a count of zero. The two bytes 0A FF give 0000000020AFF: nine
    // digits of count, then the pairs.
    const int count = qMax(0, size);
    QString out = QString::number(count).rightJustified(kBlobCountDigits, QLatin1Char('0'));
    out.reserve(kBlobCountDigits + 2 * count);
    for (int j = 0; j < count; ++j)
        AppendHex(out, bytes[j]);
    return out;
}

bool SDBlobFromText(const QString& value, unsigned char* bytes, int size)
{
    // Too short to hold the count: the buffer is left untouched and the failure is reported.
    if (value.size() < kBlobCountDigits)
        return false;
    // Cleared first, so bytes the text does not supply end up as zero and not as old content.
    for (int j = 0; j < size; ++j)
        bytes[j] = 0;
    const int32_t declared = ReadInteger<int32_t>(QStringView(value).left(kBlobCountDigits));
    // The smallest of buffer size, declared count and available pairs decides how much is copied;
    // a count different from size is not an error, and a negative one copies nothing.
    for (int j = 0; j < size && j < declared; ++j) {
        const qsizetype at = kBlobCountDigits + 2 * qsizetype(j);
        if (at + 1 >= value.size())
            break;
        bytes[j] = HexPair(value[at], value[at + 1]);
    }
    return true;
}

ISDStructure::ISDStructure(const QString& tag) : m_tag(tag) {}

ISDStructure::~ISDStructure() = default;

void ISDStructure::AddMember(const QString& name, void* field, int size, ToTextFn toText, FromTextFn fromText)
{
    // The table keeps the bare address, so the field must stay in place for as long as the record
    // is read or written.
    m_members.push_back({name, field, size, toText, fromText});
}

void ISDStructure::AddInt(const QString& name, int32_t& field, int32_t def)
{
    // Registering overwrites the field with its default, so a value must be assigned after the Add
    // call, never before it.
    field = def;
    AddMember(name, &field, int(sizeof(int32_t)), &IntToText, &IntFromText);
}

void ISDStructure::AddInt64(const QString& name, int64_t& field, int64_t def)
{
    field = def;
    AddMember(name, &field, int(sizeof(int64_t)), &Int64ToText, &Int64FromText);
}

void ISDStructure::AddDouble(const QString& name, double& field, double def)
{
    field = def;
    AddMember(name, &field, int(sizeof(double)), &DoubleToText, &DoubleFromText);
}

void ISDStructure::AddText(const QString& name, QString& field, const QString& def)
{
    field = def;
    AddMember(name, &field, 0, &TextToText, &TextFromText);
}

void ISDStructure::AddBlob(const QString& name, unsigned char* bytes, int size)
{
    // Unlike the scalar fields, the buffer gets no default and keeps its content.
    AddMember(name, bytes, size, &RawBlobToText, &RawBlobFromText);
}

void ISDStructure::AddRecord(const QString& name, ISDStructure& nested)
{
    // The address is stored as a pointer to ISDStructure and must be cast back from void to
    // exactly that type, as RecordToText and RecordFromText do. AddList follows the same rule with
    // ISDItemVectBase.
    AddMember(name, &nested, 0, &RecordToText, &RecordFromText);
}

void ISDStructure::AddList(const QString& name, ISDItemVectBase& list)
{
    AddMember(name, &list, 0, &ListToText, &ListFromText);
}

QString ISDStructure::ToText() const
{
    QString body;
    // A member without a writer still gets an element, with nothing in it.
    for (const Member& m : m_members)
        body += Element(m.name, m.toText ? m.toText(m.field, m.size) : QString());
    return Element(m_tag, body);
}

bool ISDStructure::FromText(const QString& text, QString* error)
{
    const bool ok = ReadSDStructureText(text, *this);
    if (!ok && error)
        *error = BinSizeError();
    return ok;
}

void ISDStructure::CopyTo(ISDStructure* target) const
{
    // Copying goes through the text, so fields are matched by name: those the target lacks are
    // ignored, and those the source lacks keep their value in the target. The read result is
    // dropped.
    if (target)
        target->FromText(ToText());
}

bool ISDStructure::ReadInner(const QString& inner)
{
    std::vector<CStringPair> elements;
    ParseTagPairs(inner, elements);
    bool ok = true;
    // The members lead the search, so the order of the elements is free and unknown ones are
    // ignored. A member with no element keeps its value, and of several elements with one name the
    // first counts. One failed member does not stop the others from being read.
    for (const Member& m : m_members) {
        if (!m.fromText)
            continue;
        for (const CStringPair& e : elements) {
            if (e.first == m.name) {
                if (!m.fromText(e.second, m.field, m.size))
                    ok = false;
                break;
            }
        }
    }
    return ok;
}

QString ISDStructure::RecordToText(const void* field, int)
{
    return static_cast<const ISDStructure*>(field)->ToText();
}

bool ISDStructure::RecordFromText(const QString& value, void* field, int)
{
    return ReadSDStructureText(value, *static_cast<ISDStructure*>(field));
}

QString ISDStructure::ListToText(const void* field, int)
{
    const auto& list = *static_cast<const ISDItemVectBase*>(field);
    QString out;
    for (int i = 0; i < list.GetCount(); ++i)
        out += list.ItemAt(i)->ToText();
    return out;
}

bool ISDStructure::ListFromText(const QString& value, void* field, int)
{
    auto& list = *static_cast<ISDItemVectBase*>(field);
    // The old items go before parsing, so a text without elements leaves an empty list and still
    // counts as success.
    list.Clear();
    std::vector<CStringPair> elements;
    if (!ParseTagPairs(value, elements))
        return true;
    bool ok = true;
    for (const CStringPair& e : elements) {
        // The item is created first because its tag tells which elements belong to the list. A
        // foreign tag ends the reading without an error, and the elements after it are not read.
        std::unique_ptr<ISDStructure> item = list.CreateElement();
        if (e.first != item->GetTag())
            break;
        // The element's tag is already stripped, so its inside goes straight to ReadInner. An item
        // that fails is still appended with what it could read.
        if (!item->ReadInner(e.second))
            ok = false;
        list.AppendElement(std::move(item));
    }
    return ok;
}

bool ReadSDStructureText(const QString& text, ISDStructure& record)
{
    QString work = text;
    // Element puts a line feed after each closing tag; they are removed before the tags are
    // searched.
    work.remove(QLatin1Char('\n'));
    const QString open = QLatin1Char('<') + record.GetTag() + QLatin1Char('>');
    const QString close = QStringLiteral("</") + record.GetTag() + QLatin1Char('>');
    // The first opening and the last closing tag are paired, so a nested record with the same tag
    // stays inside the outer one. For tag T and the text <T>ab</T>, the inside starts at 3, the
    // closing tag at 5, and ab is read.
    const qsizetype begin = work.indexOf(open);
    const int end = FindLastText(work, close);
    // A text without the record's tags is no error: the record stays as it is.
    if (begin < 0 || end < 0)
        return true;
    const qsizetype innerStart = begin + open.size();
    // A last closing tag in front of the opening one leaves nothing between them.
    if (end < innerStart)
        return record.ReadInner(QString());
    return record.ReadInner(work.mid(innerStart, end - innerStart));
}

SDS_INT::SDS_INT() : ISDStructure(QStringLiteral("SDS_INT"))
{
    DeclareMembers();
}

// Delegating first registers the member and sets it to INT_MAX; the given value must come after
// that or it would be overwritten.
SDS_INT::SDS_INT(int32_t value) : SDS_INT()
{
    iVal = value;
}

void SDS_INT::DeclareMembers()
{
    AddInt(QStringLiteral("iVal"), iVal, INT_MAX);
}

SDS_DOUBLE::SDS_DOUBLE() : ISDStructure(QStringLiteral("SDS_DOUBLE"))
{
    DeclareMembers();
}

SDS_DOUBLE::SDS_DOUBLE(double value) : SDS_DOUBLE()
{
    dVal = value;
}

void SDS_DOUBLE::DeclareMembers()
{
    // A record left at this default is written with MAX and reads back as the same value.
    AddDouble(QStringLiteral("dVal"), dVal, kNoValue);
}
