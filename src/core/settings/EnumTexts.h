#pragma once

#include <QString>

// Words of the current language for small enumerations of the plant model, and the
// way back from such a word. Every name is the text its language section holds
// now, so a parser accepts what the matching name function gives under the same
// language (and after another language is loaded, no longer the old words).
// User-interface thread only, like the sections.

// Data-cell kind 1 to 20, 0 undefined, -1 none ("---"); others give "Unknown".
QString GetDataTypeName(int kind);
QString GetDataTypeShortName(int kind);

// Instrument type 1 to 7; others give the "Common" text Undefined. The parser
// tries 1, 2, 6, 3, 4, 5, 7 and gives the first type whose text is equal, else 0.
QString GetInstrumentTypeName(int type);
int ParseInstrumentTypeName(const QString& text);

// Value detection 1 RMS, 2 0-P, 3 P-P, 4 crest, 5 kurtosis, 6 average; others
// (0 included) give DetectUndef. The parser gives 1 to 6, or 0.
QString GetDetectTypeName(int detect);
int ParseDetectTypeName(const QString& text);

// FFT window: 2 is Hanning, every other value rectangular. The parser gives 2 for
// the Hanning text and 1 for any other text.
QString GetWindowTypeName(int window);
int ParseWindowTypeName(const QString& text);

// Channel code of a measuring point 1 to 6 (1D; 2D A, B; 3D X, Y, Z); others give
// "---". The parser gives 1 to 6, or 0.
QString GetChannelName(int channel);
int ParseChannelName(const QString& text);
