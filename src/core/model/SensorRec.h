#pragma once

#include "model/dbinterface/SensorRec.h"

#include <QString>

#include <array>
#include <cstdint>
#include <limits>

// Sensor placements of a branch (rows of Tbl_Tree_Sensors). A placement holds
// its own copy of the sensor's data; measurement set-up takes the sensor from
// the placement, not from the catalogue. Plain values: copying copies every
// field, texts included.

// SensorId of a placement whose sensor is described on the placement itself,
// with no catalogue entry.
inline constexpr int32_t kSensorIdUser = -1;
// SensorId of a placement that is not written, so the stored one stays as it
// is (one dialog editing several branches at once).
inline constexpr int32_t kSensorIdIgnore = std::numeric_limits<int32_t>::max();

struct TreeSensorRec
{
    int32_t ID = 0;        // row id in Tbl_Tree_Sensors; 0: not stored yet
    int32_t TreePos = 0;   // placement number 1 to 6
    int32_t Channel = 0;   // input channel of the instrument, from 0
    // 0: none here, the nearest branch above with one applies; > 0: the
    // catalogue sensor copied into Sensor; kSensorIdUser; kSensorIdIgnore.
    int32_t SensorId = 0;
    // Only Type, K, Q, Powering and Unit are stored with the placement; ID
    // and Name stay 0 and "" in a placement read from the database.
    SensorRec Sensor;
    // Mounting angle as entered; the largest double when none is given.
    double Angle = std::numeric_limits<double>::max();
    QString Pos;           // position or direction text

    TreeSensorRec();

    // Copies every field, the sensor's ID and Name included.
    void Assign(const TreeSensorRec& other);
    // Every field back to its default (TreePos and Channel 0).
    void Clear();
};

// The six placements of a branch. Placement 1 serves a point with one sensor,
// 2 and 3 a point with two, 4 to 6 a point with three.
struct TreeSensorSet
{
public:
    static constexpr int kCount = 6;

    // The six placements, reset.
    TreeSensorSet();

    // Every placement cleared, TreePos 1 to 6 and the channels 0; 0, 1;
    // 0, 1, 2 within the three groups.
    void Reset();
    // Every placement cleared and marked kSensorIdIgnore (TreePos and Channel
    // 0): the starting point of an edit of several branches, where nothing is
    // written unless the user sets it.
    void SetUndefined();
    // Placement n for n = 1 to 6 (by position, not by its TreePos field);
    // null for any other number.
    TreeSensorRec* GetPos(int n);
    const TreeSensorRec* GetPos(int n) const;
    void Assign(const TreeSensorSet& other);

private:
    std::array<TreeSensorRec, kCount> m_pos;
};
