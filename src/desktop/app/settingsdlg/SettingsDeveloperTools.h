#pragma once

class CStrManager;

// The language-file buttons of the settings dialog, which exist only in a build
// with the language developer tools (PVX_DEVELOPER_TOOLS).

// "#Gen. eng": when the language file loaded at start is an "eng.lng", its
// texts are loaded again and the file rewritten with every section; otherwise
// eng.lng of the language folder is loaded and rewritten the same way and
// named "English" (key "ThisLang" of section "strGSettings"). False when a
// file could not be written.
bool GenerateEnglishLanguageFile(CStrManager& manager);
// "#Update lng": the language file loaded at start rewritten with every section.
bool UpdateCurrentLanguageFile(CStrManager& manager);
