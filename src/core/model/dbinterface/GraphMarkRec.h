#pragma once

#include <QString>

#include <cstdint>

// One row of Tbl_GraphMarks; the cell (IDDataCell) is an argument of the read.
struct GraphMarkRec
{
    int32_t ID = 0;
    int32_t IDGraph = 0;
    int32_t IDData = 0;
    int32_t IDUnitType = 0;
    double TextPosX = 0.0;
    double TextPosY = 0.0;
    QString Text;
    double ValueX = 0.0;
    double ValueY = 0.0;
    int32_t OldType = 0;
    bool ShowLine = false; // the low byte of the stored integer
    QString Text2;         // left empty by the reader
};
