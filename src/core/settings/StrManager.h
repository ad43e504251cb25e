#pragma once

#include "common/StringPair.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>


// One value for a printf-style format: an integer, a real or a text.
class PrintfArg
{
public:
    PrintfArg(int v) : m_value(static_cast<std::int64_t>(v)) {}
    PrintfArg(long v) : m_value(static_cast<std::int64_t>(v)) {}
    PrintfArg(long long v) : m_value(static_cast<std::int64_t>(v)) {}
    PrintfArg(unsigned v) : m_value(static_cast<std::uint64_t>(v)) {}
    PrintfArg(unsigned long v) : m_value(static_cast<std::uint64_t>(v)) {}
    PrintfArg(unsigned long long v) : m_value(static_cast<std::uint64_t>(v)) {}
    PrintfArg(double v) : m_value(v) {}
    PrintfArg(const QString& v) : m_value(v) {}
    PrintfArg(const char16_t* v) : m_value(QString::fromUtf16(v)) {}
    // UTF-8 text.
    PrintfArg(const char* v) : m_value(QString::fromUtf8(v)) {}
    PrintfArg(QChar v) : m_value(static_cast<std::int64_t>(v.unicode())) {}

    using Value = std::variant<std::int64_t, std::uint64_t, double, QString>;
    const Value& value() const { return m_value; }

private:
    Value m_value;
};

// printf-style formatting that cannot be made to misbehave by its format: every
// directive takes the next value and converts it as far as sensible ("%s" of a
// number shows the number, "%d" of a text shows the text), a directive without a
// value shows nothing, "%n" writes nothing, an unknown directive is copied as it
// stands, and widths and precisions are capped. Formats from language files go
// through here; so do the error formats of the database layer.
// Length modifiers cut integers as on Windows: none, "l" and "I32" 32 bits,
// "h" 16, "hh" 8, "ll", "I64", "I", "j", "z", "t" 64.
QString FormatPrintf(const QString& format, const QList<PrintfArg>& args = {});

// One letter per value the format consumes, in order: 'i' integer or character
// (also a '*' width or precision), 'r' real, 't' text, 'p' pointer, 'n' "%n".
// "%%" and unknown directives consume nothing.
QString PrintfSignature(const QString& format);

namespace platform {
class ProfileDocument;
}

// One row of a section's text table: the key, the member that holds the text and
// the English default.
template <class Section>
struct StrTextRow
{
    const char16_t* key;
    QString Section::*member;
    const char16_t* englishDefault;
};

// Base of the language-text sections. A section class declares one QString member
// per text and registers it in its constructor with AddText; the member then holds
// the English default until a language file is loaded over it. Used on the
// user-interface thread only.
class CStrSection
{
public:
    explicit CStrSection(const QString& name);
    virtual ~CStrSection();
    CStrSection(const CStrSection&) = delete;
    CStrSection& operator=(const CStrSection&) = delete;

    QString GetName() const;

    // Registers one text; the target receives the default at once. A key already
    // registered (compared exactly, letter case included) is ignored.
    void AddText(const QString& key, QString* target, const QString& englishDefault);

    // Overwrites every target from the language file; a missing file, section or
    // key, an empty value and a translation whose placeholders differ from the
    // default's give the English default.
    void LoadTexts(const QString& file);
    void LoadTexts(const platform::ProfileDocument& file);

    // Writes the texts the targets hold now into the file; keys the file lacks
    // are written with the "##" mark of a text still to be translated.
    void UpdateFile(const QString& file) const;
    void UpdateFile(platform::ProfileDocument& file) const;

    int GetTextCount() const { return static_cast<int>(m_texts.size()); }
    // Keys in registration order.
    QList<QString> GetKeys() const;
    // The English default of a key, and the text its member holds now; empty for a
    // key the section does not hold.
    QString GetEnglishDefault(const QString& key) const;
    QString GetText(const QString& key) const;

    // Sections constructed in this process; never decreases.
    static int GetConstructedCount();
    // The first living section of that name (compared exactly), or null.
    static CStrSection* FindLiving(const QString& name);

protected:
    // Registers a whole table of texts, in table order.
    template <class Section, std::size_t N>
    void AddTexts(Section* self, const StrTextRow<Section> (&rows)[N])
    {
        m_texts.reserve(m_texts.size() + static_cast<qsizetype>(N));
        for (const StrTextRow<Section>& row : rows)
            AddText(QString::fromUtf16(row.key), &(self->*row.member), QString::fromUtf16(row.englishDefault));
    }

private:
    struct TextEntry
    {
        QString key;
        QString* target = nullptr;
        QString englishDefault;
    };

    QString m_name;
    QList<TextEntry> m_texts;
};

// The language-text manager: the registered sections in registration order, which
// is the order they are loaded from and written to language files. It does not own
// the sections. Used on the user-interface thread only.
class CStrManager
{
public:
    // Shows an owner-less message; the user interface plugs in a message box.
    using MessageFunction = std::function<void(const QString& text, const QString& caption)>;

    CStrManager();
    virtual ~CStrManager();
    CStrManager(const CStrManager&) = delete;
    CStrManager& operator=(const CStrManager&) = delete;

    // Appends the section; a name already registered is shown as a message and the
    // section is registered anyway.
    void Register(CStrSection* section);
    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    // The registered sections in registration order.
    QList<CStrSection*> GetSections() const;

    // Makes the language file current: loads every registered section from it
    // (a missing file gives every English default).
    void LoadLanguage(const QString& file);
    // Writes every registered section into the file, creating it (UTF-16LE, BOM).
    void UpdateLanguageFile(const QString& file);
    // Path of the language file loaded last when it existed, else empty.
    QString GetCurrentFile() const;

    // Without a function set, messages go to the Qt warning log.
    void SetMessageFunction(MessageFunction show);
    void ShowMessage(const QString& text, const QString& caption) const;

private:
    QList<CStrSection*> m_sections;
    QString m_currentFile;
    MessageFunction m_show;
};

// The program's one language-text manager.
CStrManager& GetStrManager();
