#pragma once

#include "common/TimeValue.h"
#include "settings/StrManager.h"

#include <QString>

#include <cstdint>
#include <functional>

struct UnitDesc;

#ifndef _WIN32
// Windows colour reference: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;

// Windows font description (LOGFONTW), as the settings file stores it.
struct LOGFONT
{
    static constexpr int kFaceSize = 32; // 31 characters and a terminator
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[kFaceSize] = {};
};
#endif

// Typed values of the user settings file cfg.ini. Every call opens the file
// anew (through the profile layer), except while a save has set a document;
// nothing is cached, so the object may be used from any thread that owns the
// file at the time.
//
// Reads fill the field and return true when the key was present and its text
// well formed; otherwise a fallback is stored (mostly the caller's default).
// A key written with an empty value reads as absent. Writes return whether
// the file could be written.
//
// Reals come in two forms, told apart by a marker key of our own (section
// "FileFormat_v2", key "NumberFormat", value "C"): a marked file holds them in
// the C form (a point, no grouping, the shortest digits that read back the
// same float); a file without the marker is an older one, whose reals are in
// the user's locale form with grouping and 4 significant digits ("1.000" is
// 1000 under a German locale). Each file is read and written in its own form,
// so that its reals never mix; the user settings mark the file as they save it.
namespace platform {
class ProfileDocument;
}

class cIniRW
{
public:
    cIniRW() = default;
    virtual ~cIniRW() = default;

    bool ReadString(const QString& section, const QString& key, QString& field, const QString& def) const;
    bool WriteString(const QString& section, const QString& key, const QString& value) const;

    // A malformed text stores 0, not the default.
    bool ReadInt(const QString& section, const QString& key, int& field, int def) const;
    bool WriteInt(const QString& section, const QString& key, int value) const;

    // Stored "0"/"1"; a number other than 1 reads as 0, a malformed text as the default.
    bool ReadBool(const QString& section, const QString& key, int& field, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool& field, bool def) const;
    bool WriteBool(const QString& section, const QString& key, int value) const;

    bool ReadFloat(const QString& section, const QString& key, float& field, float def) const;
    bool WriteFloat(const QString& section, const QString& key, float value) const;
    // Whether the file carries the marker of the C form of reals.
    bool HasCNumberFormat() const;
    // Marks the file: from then on every real is read and written in the C form.
    // Only for a writer that writes every real of the file right after.
    bool WriteCNumberFormatMarker() const;

    // "first;second"; a piece missing from the text keeps the member's current value.
    bool ReadStringPair(const QString& section, const QString& key, CStringPair& field, const CStringPair& def) const;
    bool WriteStringPair(const QString& section, const QString& key, const CStringPair& value) const;

    // "RGB(r,g,b)"; a missing component reads as 255.
    bool ReadColor(const QString& section, const QString& key, COLORREF& field, COLORREF def) const;
    bool WriteColor(const QString& section, const QString& key, COLORREF value) const;
    static bool ParseColor(const QString& text, COLORREF& color);
    static QString FormatColor(COLORREF color);

    // Pen style numbers 0-6 by name ("PS_SOLID" ...); an unknown name reads as 0.
    bool ReadPenStyle(const QString& section, const QString& key, int& field, int def) const;
    bool WritePenStyle(const QString& section, const QString& key, int style) const;

    // Thirteen numbers and the face name, separated by ", ". A malformed text
    // leaves the field as it was.
    bool ReadLogFont(const QString& section, const QString& key, LOGFONT& field, const LOGFONT& def) const;
    bool WriteLogFont(const QString& section, const QString& key, const LOGFONT& value) const;
    static bool ParseLogFont(const QString& text, LOGFONT& font);
    static QString FormatLogFont(const LOGFONT& font);

    // "row, prefix, user text, code page"; the user text is converted with the
    // ANSI code page both ways. Row and prefix are not range-checked.
    bool ReadUnit(const QString& section, const QString& key, UnitDesc& field, const UnitDesc& def) const;
    bool WriteUnit(const QString& section, const QString& key, const UnitDesc& value) const;
    static bool ParseUnit(const QString& text, UnitDesc& unit);
    static QString FormatUnit(const UnitDesc& unit);

    // "day.month.year;day.month.year" (time of day not kept), "-" for an open
    // end: from = -DBL_MAX, to = DBL_MAX. A date the calendar refuses (31.2.)
    // reads as time value 0.
    bool ReadDateRange(const QString& section, const QString& key, TimeValue& from, TimeValue& to,
                       TimeValue defFrom, TimeValue defTo) const;
    bool WriteDateRange(const QString& section, const QString& key, TimeValue from, TimeValue to) const;
    static bool ParseDate(const QString& text, SYSTEMTIME& date);
    static QString FormatDate(const SYSTEMTIME& date);

    // Runs reader with every read of this object served from one parse of its
    // file (a reader of many keys would parse the file once a key). Reads only:
    // a write inside goes nowhere.
    void ReadFromOneParse(const std::function<void(const cIniRW&)>& reader);

protected:
    // The file every call goes to: cfg.ini of the data folder. Tests and
    // special readers point the object elsewhere.
    virtual QString IniFilePath() const;
    // While a document is set, reads and writes go to it in memory instead of
    // the file, so that a save of a few hundred keys writes the file once.
    void SetDocument(platform::ProfileDocument* document) { m_document = document; }

private:
    platform::ProfileDocument* m_document = nullptr;
};
