#pragma once

#include <QString>

class QTextDocument;

namespace platform {

// The rich text of page text items is stored as RTF; Qt reads and writes none,
// so this is our own codec for the subset the text editor produces: paragraphs
// and line breaks, bold, italic, underline, strikeout, font face and size,
// text colour, Unicode escapes (\uN with their fall-back characters) and
// code-page escapes (\'hh, through the code-page layer).
//
// Reading replaces the document's content. Unknown control words are ignored,
// unknown destinations ({\* ...} and the tables we do not use) are skipped,
// unbalanced braces and out-of-range numbers are tolerated: the text is kept
// and nothing crashes. An empty string gives an empty document. False only
// when the text does not start as RTF ("{\rtf"); the document then holds the
// text as plain text, so nothing the user typed is lost.
bool ReadRtf(const QString& rtf, QTextDocument& document);

// The document as RTF: 7-bit text without line feeds (stored texts lose
// them); characters of the ANSI code page as \'hh,
// others as \uN with \'3f ('?') as fall-back. Reading it back gives the same text
// and formatting, and writing that again gives the same RTF.
QString WriteRtf(const QTextDocument& document);

} // namespace platform
