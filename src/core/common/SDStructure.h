#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ISDItemVectBase;

// Base of the parameter records kept as tagged text in database columns. A
// record type declares its members once, in its DeclareMembers, with their
// defaults; the text form written and read here is shared with existing
// databases, so names, order and escapes must not change.
//
// Text form: "<Tag>" + for each member "<name>value</name>\n" + "</Tag>\n".
// Values: int/int64 decimal; double "MAX" for the no-value marker (largest
// double), else "DX" + its 8 little-endian bytes as upper-case hex; text with
// "<" and ">" escaped as "&$&lt##" and "&$&gt##"; blob "%09d" byte count + hex
// bytes; nested record its whole text; list the texts of its elements.
//
// Reading keeps members whose element is missing (a fresh record keeps its
// defaults), accepts any element order, ignores unknown elements and loses the
// line feeds of texts. Records are not copyable (members point into the
// object); CopyTo copies through the text form.
//
// A record type:
//     class BandXml : public ISDStructure {
//     public:
//         BandXml() : ISDStructure(QStringLiteral("BandXml")) { DeclareMembers(); }
//         QString guid;
//         double min;
//     protected:
//         void DeclareMembers() override
//         {
//             AddText("guid", guid);
//             AddDouble("min", min, 2.2250738585072014e-308);
//         }
//     };
// Only the most derived constructor calls DeclareMembers.
class ISDStructure
{
public:
    // Converters of one member kind. size is the byte size of the field (4
    // int32, 8 double, the byte count of a blob, 0 otherwise). A from-text
    // converter returns false for a format error (blob value too short); a
    // member without one is written but never read.
    using ToTextFn = QString (*)(const void* field, int size);
    using FromTextFn = bool (*)(QStringView value, void* field, int size);

    // A member's element name as the declarations give it: a Latin-1 literal
    // or a text. Turned into a QString only when a member table is built.
    class MemberName
    {
    public:
        MemberName(const char* latin1) : m_latin1(latin1) {}
        MemberName(const QString& text) : m_text(&text) {}
        QString ToString() const { return m_text ? *m_text : QString::fromLatin1(m_latin1); }

    private:
        const char* m_latin1 = nullptr;
        const QString* m_text = nullptr;
    };

    explicit ISDStructure(const QString& tag);
    virtual ~ISDStructure();
    ISDStructure(const ISDStructure&) = delete;
    ISDStructure& operator=(const ISDStructure&) = delete;

    const QString& GetTag() const { return m_tag; }

    QString ToText() const;
    // Reads the members found in text. Missing record tags leave the record
    // unchanged and are no error. False (with error set to "Bin Size ERR")
    // when a member value was malformed; the other members are still read.
    bool FromText(const QString& text, QString* error = nullptr);
    // Nothing when target is null; a target of another type is left unchanged.
    void CopyTo(ISDStructure* target) const;

protected:
    virtual void DeclareMembers() {}

    // name must be unique within the record; field points into this record.
    void AddMember(MemberName name, void* field, int size, ToTextFn toText, FromTextFn fromText);

    // The typed declarations below set the field to its default and add the member.
    void AddInt(MemberName name, int32_t& field, int32_t def = 0);
    void AddInt64(MemberName name, int64_t& field, int64_t def = 0);
    void AddDouble(MemberName name, double& field, double def = 0.0);
    void AddText(MemberName name, QString& field, const QString& def = QString());
    // A raw block of size bytes; left as it is (no default).
    void AddBlob(MemberName name, unsigned char* bytes, int size);
    // A fixed-size value with a little-endian byte image (UnitDesc): T has
    // kStoredSize, WriteTo(unsigned char*) and static T ReadFrom(const unsigned char*).
    template <class T>
    void AddBlob(MemberName name, T& field, const T& def = T{});
    // A record held inside this record (by value or owned through a pointer
    // member); it keeps its own defaults.
    void AddRecord(MemberName name, ISDStructure& nested);
    void AddList(MemberName name, ISDItemVectBase& list);

public:
    // One member: where its field lies relative to the record object.
    struct Member
    {
        QString name;
        std::ptrdiff_t offset;
        int size;
        ToTextFn toText;
        FromTextFn fromText;
    };
    struct MemberTable;

private:
    friend bool ReadSDStructureText(QStringView text, ISDStructure& record);

    // The declared members, in order: the shared table of the record's type
    // while every declaration matched it, else the record's own.
    const Member* Members(std::size_t& count) const;
    void* Field(const Member& m) const { return const_cast<char*>(reinterpret_cast<const char*>(this)) + m.offset; }
    void PublishOwnTable() const;

    // Reads the members from the text between the record's tags (no line feeds).
    bool ReadInner(QStringView inner);

    static QString RecordToText(const void* field, int size);
    static bool RecordFromText(QStringView value, void* field, int size);
    static QString ListToText(const void* field, int size);
    static bool ListFromText(QStringView value, void* field, int size);

    template <class T>
    static QString ImageToText(const void* field, int size);
    template <class T>
    static bool ImageFromText(QStringView value, void* field, int size);

    QString m_tag;
    // Records of one type declare the same members at the same offsets; the
    // first one's list becomes the type's table, and later records only check
    // their declarations against it (no names are made). A record whose
    // declarations differ (a nested record held through a pointer lies
    // elsewhere in each object) keeps a list of its own.
    const MemberTable* m_shared = nullptr;
    std::unique_ptr<std::vector<Member>> m_own;
    std::uint32_t m_declared = 0;
    mutable bool m_published = false;
};

// The reading algorithm of ISDStructure::FromText: line feeds dropped, the text
// between the first "<Tag>" and the last "</Tag>" read. False only for a
// malformed member value.
bool ReadSDStructureText(QStringView text, ISDStructure& record);

// The blob value form; the reader zero-fills the field first and keeps it
// untouched (false) for a value shorter than the nine count digits.
QString SDBlobToText(const unsigned char* bytes, int size);
bool SDBlobFromText(QStringView value, unsigned char* bytes, int size);

// The part of a record list the text reader and writer need.
class ISDItemVectBase
{
public:
    virtual ~ISDItemVectBase() = default;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;

private:
    friend class ISDStructure;
    virtual const ISDStructure* ItemAt(int index) const = 0;
    virtual std::unique_ptr<ISDStructure> CreateElement() const = 0;
    // element comes from CreateElement.
    virtual void AppendElement(std::unique_ptr<ISDStructure> element) = 0;
};

// Owning list of records of one type inside a record. Reading accepts only
// elements whose tag is that of a default T and stops at the first other.
template <class T>
class ISDItemVect final : public ISDItemVectBase
{
public:
    ISDItemVect() = default;
    ISDItemVect(const ISDItemVect&) = delete;
    ISDItemVect& operator=(const ISDItemVect&) = delete;

    int GetCount() const override { return int(m_items.size()); }
    // The list owns element from then on. False for null or an element the
    // list holds already (it stays owned once).
    bool Add(T* element)
    {
        if (!element || Contains(element))
            return false;
        m_items.emplace_back(element);
        return true;
    }
    // Appends a default-constructed element.
    T* AddNew()
    {
        m_items.push_back(std::make_unique<T>());
        return m_items.back().get();
    }
    // Null for an index out of range.
    T* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr;
    }
    // Takes element out without deleting it: the caller owns it again.
    bool Remove(T* element)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if (it->get() == element) {
                it->release();
                m_items.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() override { m_items.clear(); }

    class const_iterator
    {
    public:
        using Inner = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        T* operator*() const { return m_it->get(); }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }

    private:
        Inner m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    bool Contains(const T* element) const
    {
        for (const auto& item : m_items) {
            if (item.get() == element)
                return true;
        }
        return false;
    }
    const ISDStructure* ItemAt(int index) const override { return GetAt(index); }
    std::unique_ptr<ISDStructure> CreateElement() const override { return std::make_unique<T>(); }
    void AppendElement(std::unique_ptr<ISDStructure> element) override
    {
        m_items.emplace_back(static_cast<T*>(element.release()));
    }

    std::vector<std::unique_ptr<T>> m_items;
};

// Element of id lists and alarm ids; 2147483647 means no value.
class SDS_INT final : public ISDStructure
{
public:
    SDS_INT();
    explicit SDS_INT(int32_t value);
    int32_t iVal;

protected:
    void DeclareMembers() override;
};

// Element of limit value lists; the largest double means no value.
class SDS_DOUBLE final : public ISDStructure
{
public:
    SDS_DOUBLE();
    explicit SDS_DOUBLE(double value);
    double dVal;

protected:
    void DeclareMembers() override;
};

template <class T>
void ISDStructure::AddBlob(MemberName name, T& field, const T& def)
{
    field = def;
    AddMember(name, &field, T::kStoredSize, &ImageToText<T>, &ImageFromText<T>);
}

template <class T>
QString ISDStructure::ImageToText(const void* field, int size)
{
    unsigned char bytes[T::kStoredSize];
    static_cast<const T*>(field)->WriteTo(bytes);
    return SDBlobToText(bytes, size);
}

template <class T>
bool ISDStructure::ImageFromText(QStringView value, void* field, int size)
{
    unsigned char bytes[T::kStoredSize] = {};
    if (!SDBlobFromText(value, bytes, size))
        return false;
    *static_cast<T*>(field) = T::ReadFrom(bytes);
    return true;
}
