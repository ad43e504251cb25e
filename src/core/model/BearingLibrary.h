#pragma once

#include "model/dbinterface/BearingRec.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Bearing values, factor formulas and the bearing library file (*.lbr).
//
// File layout, little-endian:
//   0   int32  format version, 1
//   4   uint32 ComputeCrc32 over the unpacked bytes as stored (scrambled); 0 when empty
//   8   compressed block (MeasBlob form): uint32 unpacked length, 64 zero bytes, zlib stream
// The unpacked data is 128-byte records, every byte XOR kBearingScramble.

// Our own scrambling byte. Files of programs that use another value read as
// "File corrupted" (checksum still matches, names and values do not) or
// garbage, so libraries cannot be exchanged with them.
inline constexpr std::uint8_t kBearingScramble = 0xA7;

// The missing-value marker of the bearing lists.
inline constexpr double kBearingNoValue = 1.7976931348623157e308;

// One record of the file. The name holds at most 29 code units and a NUL.
struct BearingLibraryRecord
{
    static constexpr int kNameUnits = 30;
    static constexpr int kSize = 128;

    std::array<char16_t, kNameUnits> Name{};
    double NB = 0.0;
    double BD = 0.0;
    double PD = 0.0;
    double CA = 0.0;
    double FTF = 0.0;
    double BSF = 0.0;
    double BPFO = 0.0;
    double BPFI = 0.0;
    int32_t Ver = 0; // given-directly flag

    // Field by field at the stored offsets (the doubles are not 8-aligned).
    void WriteTo(std::uint8_t* out) const;
    void ReadFrom(const std::uint8_t* in);
};

// Result codes of LoadBearingLibrary and SaveBearingLibrary.
enum BearingLibraryCode : int
{
    BLC_FileNotFound = 1,
    BLC_Corrupted = 2,
    BLC_CannotWrite = 3,
    BLC_CannotRead = 4,
    BLC_ZipError = 5,
    BLC_VersionError = 6,
    BLC_Ok = 7,
};

// Factors from the geometry (CA in degrees, r = cos(CA) * BD / PD), each in
// place and left alone when the factors are given directly (Ver != 0). With BD
// or PD of 0 or without a value the factor is kBearingNoValue, never infinite.
void CalcFTF(BearingRec& bearing); // uses Fixed: outer ring (1 - r) / 2, inner (1 + r) / 2
void CalcBSF(BearingRec& bearing);
void CalcBPFO(BearingRec& bearing);
void CalcBPFI(BearingRec& bearing);

// "0" (exactly one character) reads as 0; any other text reading as 0 (empty,
// "0.0", "0,0") gives kBearingNoValue. User's locale separators.
double ParseBearingValue(const QString& text);
// kBearingNoValue as "< None >" (the language text), else 4 significant digits.
QString FormatBearingValue(double value);
// Code unit by code unit, case-sensitive; a prefix orders first.
bool CompareBearingNames(const BearingRec& a, const BearingRec& b);

// Data folder + "/UserBearings.lbr".
QString GetBearingLibraryPath();

// Empties records first; they hold the file's records only on BLC_Ok.
int LoadBearingLibrary(std::vector<BearingLibraryRecord>& records, const QString& path);
// Writes a temporary file beside the target and renames it over, so a failed
// write leaves the old file as it was. New files get the default umask mode.
int SaveBearingLibrary(const std::vector<BearingLibraryRecord>& records, const QString& path);

// Names of 30 or more code units are cut to 29.
BearingLibraryRecord BearingToRecord(const BearingRec& bearing);
// ID, TreeId and Fixed are 0.
BearingRec BearingFromRecord(const BearingLibraryRecord& record);
int BearingsToRecords(std::vector<BearingLibraryRecord>& records, const std::vector<BearingRec>& bearings);
void RecordsToBearings(std::vector<BearingRec>& bearings, const std::vector<BearingLibraryRecord>& records);

QString BearingLibraryErrorText(int code);
