#pragma once

#include "common/StringPair.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Small operations on UTF-16 texts shared by the model, the import code and
// the readers of stored records.

// Replaces every occurrence of search in text, searching again from the start
// after each replacement, so an occurrence formed by a replacement with its
// neighbours is replaced too ("aa" -> "a" turns "aaaa" into "a"). An empty
// search does nothing. A replacement that contains the search text would never
// end that way; it is then replaced in one left-to-right pass.
void ReplaceAllText(const QString& search, const QString& replacement, QString& text);

// A cheap 32-bit identity of a text: h = 0x518A96B3, then for each UTF-16 code
// unit c at index i, h ^= c << (3 * (i mod 9)) in 32 bits (bits shifted out are
// lost). Letter case counts. Databases are known to the instruments by the hash
// of their name, so the rule must never change.
std::uint32_t HashText(const QString& text);

// Index of the last occurrence of search in text (overlaps counted); -1 when
// there is none or search is empty.
int FindLastText(const QString& text, const QString& search);

// Appends the top-level elements of text to list, in order, each as
// {first = the name between "<" and ">", second = the text up to the matching
// "</name>"}; text outside elements is skipped. A closing tag is matched by
// depth, so an element may hold elements of its own name. False when an
// element lacks its closing tag; the elements before it stay appended.
bool ParseTagPairs(const QString& text, std::vector<CStringPair>& list);

// Splits text at any of the separator characters: separators and then spaces
// are trimmed from both ends, then the text is cut after each separator; each
// part is trimmed of spaces, separators and spaces again and appended even
// when empty ("a, ,b" at "," gives a, "", b). A separator right at the start
// of the rest makes the whole rest one part ("x\\y\z" at "\" gives x and y\z).
// False (parts untouched) for an empty text; else parts is replaced.
bool SplitText(const QString& separators, const QString& text, QStringList& parts);

// At the first occurrence of separator: before = the text in front of it,
// after = the text behind the separator's first character. False with the
// outputs untouched when separator is empty or absent.
bool SplitAtFirst(const QString& text, const QString& separator, QString& before, QString& after);

// 8-bit text in a Windows code page (0 = the ANSI code page), ending at its
// first zero. Characters the code page lacks become '?'.
QByteArray WideToMultiByte(const QString& text, unsigned codePage);
QString MultiByteToWide(const QByteArray& text, unsigned codePage);

// True for an empty text or one of only spaces, tabs, line feeds and carriage returns.
bool IsBlankText(const QString& text);

// text = lengthBytes / 2 UTF-16 characters from data (an odd last byte is
// ignored). False with text emptied for a null pointer or a length below 1.
bool WideBufferToString(const char16_t* data, int lengthBytes, QString& text);

// printf formatting (QString::asprintf); %s takes UTF-8, so pass texts through
// qUtf8Printable. The result is cut to at most 4095 characters.
QString FormatText(const char* pattern, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
