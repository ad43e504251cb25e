/*
 * Checks which toolbar buttons appear and in what order, first for each combination of the two
 * switches and then for both instrument models. Buttons are compared as text, so command, image,
 * key and caption are covered together.
 */
#include "analyser/ZR7Instrument.h"
#include "analyser/ZR8Toolbar.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const std::vector<ZR8ToolbarButton>& buttons)
{
    QStringList texts;
    // The key and the caption go in with one arg() call, so a percent sign in the key is not taken
    // for a placeholder.
    for (const ZR8ToolbarButton& b : buttons)
        texts << QStringLiteral("%1:%2:%3=%4").arg(b.command).arg(b.image).arg(b.key, b.english);
    return texts;
}

} // namespace

TEST(AnalyserToolbar, ButtonsInOrderWithTheirConditions)
{
    // These five follow in every case; the optional buttons stand between Connect and them.
    const QStringList always{"32841:3:Receive=Receive", "32840:4:Send=Send", "32853:5:Store=Store",
                             "33953:7:BDLImport=Import", "33954:8:BDLExport=Export"};
    const struct {
        bool disconnect;
        bool find;
        QStringList middle;
    } rows[] = {
        {false, false, {}},
        {true, false, {"33268:1:Disconnect=Disconnect"}},
        {false, true, {"32948:2:Find=Find"}},
        {true, true, {"33268:1:Disconnect=Disconnect", "32948:2:Find=Find"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Texts(ZR8ToolbarButtons(row.disconnect, row.find)),
                  QStringList{"32885:0:Connect=Connect"} + row.middle + always)
            << row.disconnect << row.find;

    // Both portable analysers: Find, no Disconnect.
    CZR8ProInstrument current;
    CZR7Instrument older;
    EXPECT_EQ(Texts(ZR8ToolbarButtons(current)), Texts(ZR8ToolbarButtons(false, true)));
    EXPECT_EQ(Texts(ZR8ToolbarButtons(older)), Texts(ZR8ToolbarButtons(false, true)));
}
