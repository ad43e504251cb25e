#pragma once

#include <QString>

// A language text named by its section and key, with its English default.
// fixed: a text that is the same in every language (no section).
struct TextRef
{
    const char* section = nullptr;
    const char* key = nullptr;
    const char* english = nullptr;
    bool fixed = false;
};

// The text the language in use gives for the reference: the member of the
// section's key; the English default when the section or key is not there.
QString AppText(const TextRef& text);
QString AppText(const char* section, const char* key, const char* english);
// Whether a living section holds the key with that English default.
bool IsRegisteredText(const TextRef& text);
