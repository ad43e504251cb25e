#pragma once

#include <vector>

class CInstrument;

// One button of the analyser instrument window's toolbar: command id, image
// index in the strip, and its text (section "strInstr", key, English default).
struct ZR8ToolbarButton
{
    int command;
    int image;
    const char* key;
    const char* english;
};

// The buttons in toolbar order; Disconnect and Find only when the instrument
// asks for them.
std::vector<ZR8ToolbarButton> ZR8ToolbarButtons(bool hasDisconnect, bool hasFind);
std::vector<ZR8ToolbarButton> ZR8ToolbarButtons(const CInstrument& instrument);
