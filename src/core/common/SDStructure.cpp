#include "common/SDStructure.h"

#include "common/TextHelpers.h"

#include <bit>
#include <charconv>
#include <climits>
#include <limits>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr int kBlobCountDigits = 9;

const QString& BinSizeError()
{
    static const QString text = QStringLiteral("Bin Size ERR");
    return text;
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
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        ascii += char(text[i].unicode());
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    const bool negative = begin != end && *begin == '-';
    if (begin != end && (*begin == '+' || *begin == '-'))
        ++begin;
    if (begin != end && (*begin == '+' || *begin == '-'))
        return 0.0;
    double value = 0.0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::invalid_argument)
        return 0.0;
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

bool IntFromText(QStringView value, void* field, int)
{
    *static_cast<int32_t*>(field) = ReadInteger<int32_t>(value);
    return true;
}

QString Int64ToText(const void* field, int)
{
    return QString::number(qlonglong(*static_cast<const int64_t*>(field)));
}

bool Int64FromText(QStringView value, void* field, int)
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
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    QString out = QStringLiteral("DX");
    for (int k = 0; k < 8; ++k)
        AppendHex(out, static_cast<unsigned char>(bits >> (8 * k)));
    return out;
}

bool DoubleFromText(QStringView value, void* field, int)
{
    double& target = *static_cast<double*>(field);
    if (value == u"MAX") {
        target = kNoValue;
    } else if (value.startsWith(u"DX")) {
        // Bytes the text has no pair for keep their previous content.
        uint64_t bits = std::bit_cast<uint64_t>(target);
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
    const QString& text = *static_cast<const QString*>(field);
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>')))
        return text;
    QString escaped = text;
    ReplaceAllText(QStringLiteral("<"), QStringLiteral("&$&lt##"), escaped);
    ReplaceAllText(QStringLiteral(">"), QStringLiteral("&$&gt##"), escaped);
    return escaped;
}

bool TextFromText(QStringView value, void* field, int)
{
    QString& target = *static_cast<QString*>(field);
    // Only a text with an escape needs the replacing.
    if (!value.contains(u"&$&")) {
        target = value.toString();
        return true;
    }
    QString text = value.toString();
    ReplaceAllText(QStringLiteral("&$&lt##"), QStringLiteral("<"), text);
    ReplaceAllText(QStringLiteral("&$&gt##"), QStringLiteral(">"), text);
    target = text;
    return true;
}

QString RawBlobToText(const void* field, int size)
{
    return SDBlobToText(static_cast<const unsigned char*>(field), size);
}

bool RawBlobFromText(QStringView value, void* field, int size)
{
    return SDBlobFromText(value, static_cast<unsigned char*>(field), size);
}

// One top-level element of a record's inner text, as views into it.
struct ElementView
{
    QStringView name;
    QStringView value;
    std::size_t hash;
};

// ParseTagPairs on views: the same elements and the same failure (an element
// without its closing tag ends the list with false), without a copy of
// either text. Elements of the same name nest.
bool SplitElements(QStringView text, std::vector<ElementView>& list)
{
    std::u16string open;
    std::u16string close;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype lt = text.indexOf(u'<', pos);
        if (lt < 0)
            return true;
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0)
            return true;
        const QStringView name = text.mid(lt + 1, gt - lt - 1);
        open.assign(u"<");
        open.append(name.utf16(), size_t(name.size()));
        open.push_back(u'>');
        close.assign(u"</");
        close.append(name.utf16(), size_t(name.size()));
        close.push_back(u'>');
        const QStringView openView(open.data(), qsizetype(open.size()));
        const QStringView closeView(close.data(), qsizetype(close.size()));
        const qsizetype contentStart = gt + 1;

        qsizetype from = contentStart;
        qsizetype closeAt = -1;
        for (int depth = 0;;) {
            const qsizetype c = text.indexOf(closeView, from);
            if (c < 0)
                break;
            const qsizetype o = text.mid(from, c - from).indexOf(openView);
            if (o >= 0) {
                ++depth;
                from += o + openView.size();
                continue;
            }
            if (depth == 0) {
                closeAt = c;
                break;
            }
            --depth;
            from = c + closeView.size();
        }
        if (closeAt < 0)
            return false;
        list.push_back({name, text.mid(contentStart, closeAt - contentStart), qHash(name)});
        pos = closeAt + 1;
    }
    return true;
}

// Index of the first element named name, or -1. Elements usually come in
// member order, so the one after the previous match is tried first; it is
// taken only when no element before it has the same name.
qsizetype FindElement(const std::vector<ElementView>& elements, QStringView name, std::size_t hash,
                      const std::vector<bool>& repeated, qsizetype hint)
{
    if (hint >= 0 && hint < qsizetype(elements.size())) {
        const ElementView& e = elements[size_t(hint)];
        if (e.hash == hash && !repeated[size_t(hint)] && e.name == name)
            return hint;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].hash == hash && elements[i].name == name)
            return qsizetype(i);
    }
    return -1;
}

// repeated[i]: an element before i has the same name.
void MarkRepeated(const std::vector<ElementView>& elements, std::vector<bool>& repeated)
{
    repeated.assign(elements.size(), false);
    for (size_t i = 1; i < elements.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (elements[j].hash == elements[i].hash && elements[j].name == elements[i].name) {
                repeated[i] = true;
                break;
            }
        }
    }
}

// Record type -> its shared member table. Tables are never removed, so a
// record may keep a pointer to its table without holding the lock.
std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

struct ISDStructure::MemberTable
{
    std::vector<Member> members;
    std::vector<std::size_t> hashes;
};

namespace {

std::unordered_map<std::type_index, std::unique_ptr<ISDStructure::MemberTable>>& Tables()
{
    static std::unordered_map<std::type_index, std::unique_ptr<ISDStructure::MemberTable>> tables;
    return tables;
}

} // namespace

QString SDBlobToText(const unsigned char* bytes, int size)
{
    const int count = qMax(0, size);
    QString out = QString::number(count).rightJustified(kBlobCountDigits, QLatin1Char('0'));
    out.reserve(kBlobCountDigits + 2 * count);
    for (int j = 0; j < count; ++j)
        AppendHex(out, bytes[j]);
    return out;
}

bool SDBlobFromText(QStringView value, unsigned char* bytes, int size)
{
    if (value.size() < kBlobCountDigits)
        return false;
    for (int j = 0; j < size; ++j)
        bytes[j] = 0;
    const int32_t declared = ReadInteger<int32_t>(value.left(kBlobCountDigits));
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

void ISDStructure::AddMember(MemberName name, void* field, int size, ToTextFn toText, FromTextFn fromText)
{
    const std::ptrdiff_t offset = reinterpret_cast<char*>(field) - reinterpret_cast<char*>(this);
    if (m_declared == 0 && !m_own) {
        std::lock_guard lock(TableLock());
        const auto found = Tables().find(std::type_index(typeid(*this)));
        m_shared = found != Tables().end() ? found->second.get() : nullptr;
    }
    if (!m_own && m_shared && m_declared < m_shared->members.size()) {
        const Member& m = m_shared->members[m_declared];
        if (m.offset == offset && m.size == size && m.toText == toText && m.fromText == fromText) {
            ++m_declared;
            return;
        }
    }
    if (!m_own) {
        // The shared table's matching front, then this record's own declarations.
        m_own = std::make_unique<std::vector<Member>>();
        if (m_shared)
            m_own->assign(m_shared->members.begin(), m_shared->members.begin() + m_declared);
        m_shared = nullptr;
    }
    m_own->push_back({name.ToString(), offset, size, toText, fromText});
    ++m_declared;
}

const ISDStructure::Member* ISDStructure::Members(std::size_t& count) const
{
    if (m_own) {
        if (!m_published)
            PublishOwnTable();
        count = m_own->size();
        return m_own->data();
    }
    if (!m_shared) {
        count = 0;
        return nullptr;
    }
    count = m_declared;
    return m_shared->members.data();
}

// The first record of a type to be used offers its list as the type's table.
void ISDStructure::PublishOwnTable() const
{
    m_published = true;
    std::lock_guard lock(TableLock());
    auto& slot = Tables()[std::type_index(typeid(*this))];
    if (slot)
        return;
    auto table = std::make_unique<MemberTable>();
    table->members = *m_own;
    for (const Member& m : table->members)
        table->hashes.push_back(qHash(QStringView(m.name)));
    slot = std::move(table);
}

void ISDStructure::AddInt(MemberName name, int32_t& field, int32_t def)
{
    field = def;
    AddMember(name, &field, int(sizeof(int32_t)), &IntToText, &IntFromText);
}

void ISDStructure::AddInt64(MemberName name, int64_t& field, int64_t def)
{
    field = def;
    AddMember(name, &field, int(sizeof(int64_t)), &Int64ToText, &Int64FromText);
}

void ISDStructure::AddDouble(MemberName name, double& field, double def)
{
    field = def;
    AddMember(name, &field, int(sizeof(double)), &DoubleToText, &DoubleFromText);
}

void ISDStructure::AddText(MemberName name, QString& field, const QString& def)
{
    field = def;
    AddMember(name, &field, 0, &TextToText, &TextFromText);
}

void ISDStructure::AddBlob(MemberName name, unsigned char* bytes, int size)
{
    AddMember(name, bytes, size, &RawBlobToText, &RawBlobFromText);
}

void ISDStructure::AddRecord(MemberName name, ISDStructure& nested)
{
    AddMember(name, &nested, 0, &RecordToText, &RecordFromText);
}

void ISDStructure::AddList(MemberName name, ISDItemVectBase& list)
{
    AddMember(name, &list, 0, &ListToText, &ListFromText);
}

QString ISDStructure::ToText() const
{
    std::size_t count = 0;
    const Member* members = Members(count);
    QString out;
    out += QLatin1Char('<');
    out += m_tag;
    out += QLatin1Char('>');
    for (std::size_t i = 0; i < count; ++i) {
        const Member& m = members[i];
        out += QLatin1Char('<');
        out += m.name;
        out += QLatin1Char('>');
        if (m.toText)
            out += m.toText(Field(m), m.size);
        out += QLatin1String("</");
        out += m.name;
        out += QLatin1String(">\n");
    }
    out += QLatin1String("</");
    out += m_tag;
    out += QLatin1String(">\n");
    return out;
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
    if (target)
        target->FromText(ToText());
}

bool ISDStructure::ReadInner(QStringView inner)
{
    std::vector<ElementView> elements;
    elements.reserve(32);
    SplitElements(inner, elements);
    std::vector<bool> repeated;
    MarkRepeated(elements, repeated);
    std::size_t count = 0;
    const Member* members = Members(count);
    const std::vector<std::size_t>* hashes = nullptr;
    std::vector<std::size_t> ownHashes;
    if (!m_own && m_shared && m_shared->hashes.size() >= count) {
        hashes = &m_shared->hashes;
    } else {
        for (std::size_t i = 0; i < count; ++i)
            ownHashes.push_back(qHash(QStringView(members[i].name)));
        hashes = &ownHashes;
    }
    bool ok = true;
    qsizetype hint = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Member& m = members[i];
        if (!m.fromText)
            continue;
        const qsizetype at = FindElement(elements, m.name, (*hashes)[i], repeated, hint);
        if (at < 0)
            continue;
        hint = at + 1;
        if (!m.fromText(elements[size_t(at)].value, Field(m), m.size))
            ok = false;
    }
    return ok;
}

QString ISDStructure::RecordToText(const void* field, int)
{
    return static_cast<const ISDStructure*>(field)->ToText();
}

bool ISDStructure::RecordFromText(QStringView value, void* field, int)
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

bool ISDStructure::ListFromText(QStringView value, void* field, int)
{
    auto& list = *static_cast<ISDItemVectBase*>(field);
    list.Clear();
    std::vector<ElementView> elements;
    if (!SplitElements(value, elements))
        return true;
    bool ok = true;
    for (const ElementView& e : elements) {
        std::unique_ptr<ISDStructure> item = list.CreateElement();
        if (e.name != item->GetTag())
            break;
        if (!item->ReadInner(e.value))
            ok = false;
        list.AppendElement(std::move(item));
    }
    return ok;
}

bool ReadSDStructureText(QStringView text, ISDStructure& record)
{
    // Line feeds are dropped; nested values come without them already.
    QString stripped;
    QStringView work = text;
    if (text.contains(u'\n')) {
        stripped = text.toString();
        stripped.remove(QLatin1Char('\n'));
        work = stripped;
    }
    const QString& tag = record.GetTag();
    std::u16string open(u"<");
    open.append(reinterpret_cast<const char16_t*>(tag.constData()), size_t(tag.size()));
    open.push_back(u'>');
    std::u16string close(u"</");
    close.append(reinterpret_cast<const char16_t*>(tag.constData()), size_t(tag.size()));
    close.push_back(u'>');
    const QStringView openView(open.data(), qsizetype(open.size()));
    const QStringView closeView(close.data(), qsizetype(close.size()));
    const qsizetype begin = work.indexOf(openView);
    const qsizetype end = work.lastIndexOf(closeView);
    if (begin < 0 || end < 0)
        return true;
    const qsizetype innerStart = begin + openView.size();
    // A last closing tag in front of the opening one leaves nothing between them.
    if (end < innerStart)
        return record.ReadInner(QStringView());
    return record.ReadInner(work.mid(innerStart, end - innerStart));
}

SDS_INT::SDS_INT() : ISDStructure(QStringLiteral("SDS_INT"))
{
    DeclareMembers();
}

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
    AddDouble(QStringLiteral("dVal"), dVal, kNoValue);
}
