#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "ZR8Instr": texts of the analyser route builder. Members are named after
// their keys and hold the English default until a language file replaces them.
class strZR8Instr : public CStrSection
{
public:
    strZR8Instr();
    ~strZR8Instr() override;

    QString machine_not_found;
    QString machine_not_running;
};

// Constructed during static initialisation; the section order finds it by name.
extern strZR8Instr g_strZR8Instr;
