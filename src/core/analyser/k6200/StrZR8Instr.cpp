/*
 * Builds the global text section ZR8Instr, passing AddTexts a table that ties each key to its
 * member and English default.
 */
#include "analyser/k6200/StrZR8Instr.h"

namespace {

constexpr StrTextRow<strZR8Instr> kTexts[] = {
    {u"machine_not_found", &strZR8Instr::machine_not_found, u"machine not found"},
    {u"machine_not_running", &strZR8Instr::machine_not_running, u"machine not running"},
};

} // namespace

strZR8Instr g_strZR8Instr;

strZR8Instr::strZR8Instr() : CStrSection(QStringLiteral("ZR8Instr")) { AddTexts(this, kTexts); }

strZR8Instr::~strZR8Instr() = default;
