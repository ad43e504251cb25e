#pragma once

#include <QStringList>

class CStrManager;

// The language sections in the fixed order in which start-up registers them; that
// order is the order of loading and of writing language files. Sections that live
// in higher libraries (the database's, the dialogs') are found by their name among
// the sections constructed in the process; one that was not built into the program
// is skipped.
QStringList GetStrSectionOrder();

// Registers every section with the manager in that order, then compares the number
// registered with the number of sections constructed in the process. On a
// difference it shows the manager's message (a section was left out: its texts
// stay English) and goes on. Called once at start-up, before the settings and the
// language file are read. User-interface thread only.
void RegisterStringSections(CStrManager& manager);
void RegisterStringSections();
