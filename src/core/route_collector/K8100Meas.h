#pragma once

#include "common/TimeValue.h"
#include "common/Units.h"
#include "model/TreeItem.h"
#include "model/dbinterface/PackedFloat.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

class CDataCell;
class CInstrument;
class I_Db;
class CK8100MeasPoint;
class CK8100Machine;
class strK8100Text;

// Values a collector delivers, owned by their measurement. Times are FILETIMEs
// of local time as the collector sends them.
class CK8100Value
{
public:
    virtual ~CK8100Value();
};

class CK8100StaticValue : public CK8100Value
{
public:
    FILETIME Time{};
    UnitDesc Unit;      // the measurement's unit when it was read
    double Value = 0.0;
};

// Lines: amplitude, phase (degrees) and flag byte each.
class CK8100SpecValue : public CK8100Value
{
public:
    FILETIME Time{};
    std::vector<PairItem> Lines;
    float LineSpacing = 0.0f; // Hz
    float Speed = std::numeric_limits<float>::max(); // Hz; the largest float when none
};

class CK8100TimeValue : public CK8100Value
{
public:
    FILETIME Time{};
    std::vector<ValueItem> Samples;
    float SamplePeriodMs = 0.0f;
    float Speed = std::numeric_limits<float>::max();
};

// What one of the 28 measurement kinds of a point is: its codes in the
// collector's memory and the data cell it makes. The codes are the collector's
// own; they are compared and written, never interpreted here.
struct K8100MeasInfo
{
    enum Family { Static, Time, Spectrum };
    enum Offered { Both, Type1, Never };

    int index; // 0 to 27, the order of creation
    QString strK8100Text::*nameKey;
    Family family;
    int code;
    int setupByte;
    int setupBits; // static measurements; the others use their flag byte
    int group;
    int detector;  // 1 RMS, 2 peak, 3 peak-to-peak, 0 none
    UnitDesc unit;
    int sensor;
    int quantity;
    Offered offered;
    bool speed;
};

// One measurement of a collector's point: what it is (its table row), to which
// plant-tree cell it belongs and the values it holds. Item class 2.
class CK8100Meas : public I_TreeItem
{
public:
    CK8100Meas(const K8100MeasInfo& info, CK8100MeasPoint* point);
    ~CK8100Meas() override;

    // I_TreeItem: the name (the default name while empty), one level below the
    // point, no children, always visible, item class 2, and the plant-tree
    // number of the linked cell as sort id.
    QString GetName() const override;
    int GetLevel() const override;
    I_TreeItem* GetParent() const override;
    bool IsVisible() const override { return true; }
    int GetNodeType() const override { return 2; }
    int GetSortId() const override;

    virtual QString GetDefaultName() const;
    virtual bool HasSpeed() const { return m_info.speed; }
    virtual void SetName(const QString& name) { Name = name; }
    virtual bool IsStatic() const { return m_info.family == K8100MeasInfo::Static; }
    virtual bool IsSpectrum() const { return m_info.family == K8100MeasInfo::Spectrum; }
    virtual bool IsTime() const { return m_info.family == K8100MeasInfo::Time; }
    virtual bool IsEnvelope() const;
    // Asked of the instrument that owns the point's machine.
    virtual bool IsOffered() const;
    virtual int GetCode() const { return m_info.code; }
    virtual int GetSetupByte() const { return m_info.setupByte; }
    virtual int GetSetupBits() const { return m_info.setupBits; }
    virtual int GetGroup() const { return m_info.group; }
    // Time: flags = flags OR 1; spectrum: OR 2; static: nothing.
    virtual void SetSetupFlags(int flags) {}
    virtual int GetDetector() const { return m_info.detector; }
    virtual UnitDesc GetUnit() const { return m_info.unit; }
    virtual int GetSensorCode() const { return m_info.sensor; }
    virtual int GetQuantityCode() const { return m_info.quantity; }
    virtual bool HasValues() const { return !Values.empty(); }
    // A new data cell for this measurement under parent, saved and linked
    // into parent; null (nothing left behind) when it could not be saved.
    virtual CDataCell* CreateDataCell(I_Db* db, I_DB_TreeItem* parent);
    // All values into cell, converted to its unit. False for a cell of another
    // family or units that do not convert; Problem then says why.
    virtual bool StoreValues(I_Db* db, CDataCell* cell) = 0;
    // The time of the last value; false without values.
    virtual bool GetLastTime(FILETIME& time) const;

    const K8100MeasInfo& Info() const { return m_info; }
    CK8100MeasPoint* GetPoint() const { return m_point; }

    int32_t LinkedCellId = 0; // 0: none
    int32_t DbKey = 0;        // name hash of the cell's database
    QString Name;
    std::vector<std::unique_ptr<CK8100Value>> Values;
    QString Problem;          // why the last store failed

protected:
    // The unit problem text with the measurement's and the cell's names.
    bool FailUnits(const CDataCell* cell);

private:
    K8100MeasInfo m_info;
    CK8100MeasPoint* m_point; // not owned
};

class CK8100StatMeas : public CK8100Meas
{
public:
    using CK8100Meas::CK8100Meas;
    void AddStaticValue(const FILETIME& time, double value);
    // One 64-byte record per value, appended in one call; its result.
    bool StoreValues(I_Db* db, CDataCell* cell) override;
};

class CK8100TimeMeas : public CK8100Meas
{
public:
    using CK8100Meas::CK8100Meas;
    int GetSetupBits() const override { return Flags; }
    void SetSetupFlags(int flags) override { Flags = (flags | 1) & 0xFF; }
    // Takes the value over and appends it.
    virtual void AddValue(std::unique_ptr<CK8100TimeValue> value);
    bool StoreValues(I_Db* db, CDataCell* cell) override;

    int Flags = 0;
};

class CK8100SpecMeas : public CK8100Meas
{
public:
    using CK8100Meas::CK8100Meas;
    int GetSetupBits() const override { return Flags; }
    void SetSetupFlags(int flags) override { Flags = (flags | 2) & 0xFF; }
    // The unit the collector delivers the lines in.
    virtual UnitDesc GetSourceUnit() const;
    // Lines 0 and 1 are zeroed; the value is taken over and appended.
    virtual void AddValue(std::unique_ptr<CK8100SpecValue> value);
    bool StoreValues(I_Db* db, CDataCell* cell) override;

    int Flags = 2;
};

// The 28 kinds, in the order a point creates them.
class CK8100StatMeas_Vel_RMS : public CK8100StatMeas { public: explicit CK8100StatMeas_Vel_RMS(CK8100MeasPoint* p); protected: CK8100StatMeas_Vel_RMS(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Vel_PEAK : public CK8100StatMeas { public: explicit CK8100StatMeas_Vel_PEAK(CK8100MeasPoint* p); protected: CK8100StatMeas_Vel_PEAK(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Acc_RMS : public CK8100StatMeas { public: explicit CK8100StatMeas_Acc_RMS(CK8100MeasPoint* p); protected: CK8100StatMeas_Acc_RMS(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Acc_PEAK : public CK8100StatMeas { public: explicit CK8100StatMeas_Acc_PEAK(CK8100MeasPoint* p); };
class CK8100StatMeas_Disp_RMS : public CK8100StatMeas { public: explicit CK8100StatMeas_Disp_RMS(CK8100MeasPoint* p); protected: CK8100StatMeas_Disp_RMS(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Disp_0P : public CK8100StatMeas { public: explicit CK8100StatMeas_Disp_0P(CK8100MeasPoint* p); protected: CK8100StatMeas_Disp_0P(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Disp_PP : public CK8100StatMeas { public: explicit CK8100StatMeas_Disp_PP(CK8100MeasPoint* p); protected: CK8100StatMeas_Disp_PP(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Demod_RMS : public CK8100StatMeas { public: explicit CK8100StatMeas_Demod_RMS(CK8100MeasPoint* p); };
class CK8100StatMeas_Demod_PEAK : public CK8100StatMeas { public: explicit CK8100StatMeas_Demod_PEAK(CK8100MeasPoint* p); };
class CK8100TimeMeas_Acc_Time : public CK8100TimeMeas { public: explicit CK8100TimeMeas_Acc_Time(CK8100MeasPoint* p); };
class CK8100SpecMeas_Vel_FFT : public CK8100SpecMeas { public: explicit CK8100SpecMeas_Vel_FFT(CK8100MeasPoint* p); };
class CK8100SpecMeas_Acc_FFT : public CK8100SpecMeas { public: explicit CK8100SpecMeas_Acc_FFT(CK8100MeasPoint* p); };
// Receives acceleration samples and keeps velocity: integrated, in mm/s, without trend.
class CK8100TimeMeas_Vel_Time : public CK8100TimeMeas { public: explicit CK8100TimeMeas_Vel_Time(CK8100MeasPoint* p); void AddValue(std::unique_ptr<CK8100TimeValue> value) override; };
class CK8100TimeMeas_Demod_Time : public CK8100TimeMeas { public: explicit CK8100TimeMeas_Demod_Time(CK8100MeasPoint* p); };
class CK8100SpecMeas_Demod_FFT : public CK8100SpecMeas { public: explicit CK8100SpecMeas_Demod_FFT(CK8100MeasPoint* p); };
class CK8100StatMeas_Temp : public CK8100StatMeas { public: explicit CK8100StatMeas_Temp(CK8100MeasPoint* p); };
class CK8100StatMeas_Speed : public CK8100StatMeas { public: explicit CK8100StatMeas_Speed(CK8100MeasPoint* p); protected: CK8100StatMeas_Speed(const K8100MeasInfo& i, CK8100MeasPoint* p) : CK8100StatMeas(i, p) {} };
class CK8100StatMeas_Prox_RMS : public CK8100StatMeas_Disp_RMS { public: explicit CK8100StatMeas_Prox_RMS(CK8100MeasPoint* p); };
class CK8100StatMeas_Prox_0P : public CK8100StatMeas_Disp_0P { public: explicit CK8100StatMeas_Prox_0P(CK8100MeasPoint* p); };
class CK8100StatMeas_Prox_PP : public CK8100StatMeas_Disp_PP { public: explicit CK8100StatMeas_Prox_PP(CK8100MeasPoint* p); };
class CK8100StatMeas_Prox_VDC : public CK8100StatMeas { public: explicit CK8100StatMeas_Prox_VDC(CK8100MeasPoint* p); };
class CK8100StatMeas_Prox_Speed : public CK8100StatMeas_Speed { public: explicit CK8100StatMeas_Prox_Speed(CK8100MeasPoint* p); };
class CK8100TimeMeas_Prox_Time : public CK8100TimeMeas { public: using CK8100TimeMeas::CK8100TimeMeas; };
class CK8100TimeMeas_Prox_Time_REV : public CK8100TimeMeas_Prox_Time { public: explicit CK8100TimeMeas_Prox_Time_REV(CK8100MeasPoint* p); };
class CK8100SpecMeas_Prox_FFT : public CK8100SpecMeas { public: using CK8100SpecMeas::CK8100SpecMeas; };
class CK8100SpecMeas_Prox_FFT_200 : public CK8100SpecMeas_Prox_FFT { public: explicit CK8100SpecMeas_Prox_FFT_200(CK8100MeasPoint* p); };
// Corrects the probe's response above 800 Hz before it keeps a spectrum.
class CK8100SpecMeas_Prox_FFT_2k5 : public CK8100SpecMeas_Prox_FFT { public: explicit CK8100SpecMeas_Prox_FFT_2k5(CK8100MeasPoint* p); void AddValue(std::unique_ptr<CK8100SpecValue> value) override; };
class CK8100StatMeas_Vel_RMS_Slick : public CK8100StatMeas_Vel_RMS { public: explicit CK8100StatMeas_Vel_RMS_Slick(CK8100MeasPoint* p); };
class CK8100StatMeas_Vel_PEAK_Slick : public CK8100StatMeas_Vel_PEAK { public: explicit CK8100StatMeas_Vel_PEAK_Slick(CK8100MeasPoint* p); };
class CK8100StatMeas_Acc_RMS_Slick : public CK8100StatMeas_Acc_RMS { public: explicit CK8100StatMeas_Acc_RMS_Slick(CK8100MeasPoint* p); };

// The table row of measurement number index (0 to 27).
const K8100MeasInfo& GetK8100MeasInfo(int index);
inline constexpr int kK8100MeasCount = 28;

// A measuring point of a collector project: always its 28 measurements, the
// ones in use assigned (its children, in display order), the others spare.
// Item class 1.
class CK8100MeasPoint : public I_TreeItem
{
public:
    CK8100MeasPoint(const QString& name, CK8100Machine* machine);
    ~CK8100MeasPoint() override;

    QString GetName() const override { return Name; }
    int GetLevel() const override;
    I_TreeItem* GetParent() const override;
    unsigned GetChildCount() const override { return unsigned(Assigned.size()); }
    I_TreeItem* GetChild(unsigned index) const override;
    bool HasChildren() const override { return !Assigned.empty(); }
    int GetNodeType() const override { return 1; }
    int GetSortId() const override;
    // The last value's time over the assigned measurements (the last in order
    // that has values wins).
    virtual bool GetLastTime(FILETIME& time) const;

    // Moves a spare measurement to the end of the assigned list.
    void Assign(CK8100Meas* meas);
    // Moves an assigned measurement to the end of the spare list.
    void Unassign(CK8100Meas* meas);
    // From the last assigned to the first: unassigns the unlinked ones
    // (unlinkedOnly) or those without values.
    void Prune(bool unlinkedOnly);
    // The measurement of a downloaded record or of a cell's kind (8 time
    // waveform, 9 spectrum); assigned when found.
    CK8100Meas* FindMeas(bool byRecord, int kind, int sensor, int typeByte, int group);
    // The measurement that corresponds to a plant-tree data cell: assigned,
    // named after the cell, its setup flags set. Null for kinds and settings the
    // collector does not measure.
    CK8100Meas* MatchCellToMeas(CDataCell* cell);

    CK8100Machine* GetMachine() const { return m_machine; }
    int32_t GetWord() const { return m_word; }
    void SetWord(int32_t word) { m_word = word; }

    std::vector<std::unique_ptr<CK8100Meas>> Spare;
    std::vector<std::unique_ptr<CK8100Meas>> Assigned;
    QString Name;
    int32_t LinkedPointId = -1;
    int32_t DbKey = 0;

private:
    int32_t m_word = 0;
    CK8100Machine* m_machine; // not owned
};

// A machine of a collector project: its points by key. Item class 0.
class CK8100Machine : public I_TreeItem
{
public:
    explicit CK8100Machine(CInstrument* instrument);
    ~CK8100Machine() override;

    QString GetName() const override { return Name; }
    unsigned GetChildCount() const override { return unsigned(Points.size()); }
    I_TreeItem* GetChild(unsigned index) const override;
    bool HasChildren() const override { return !Points.empty(); }
    int GetNodeType() const override { return 0; }
    // Cached once found; -1 when the linked branch is not in its database.
    int GetSortId() const override;
    virtual bool GetLastTime(FILETIME& time) const;

    // The point of that key; a new one named "PointFmt" with key + 1 when absent.
    CK8100MeasPoint* GetOrCreatePoint(int32_t key);
    bool HasValues() const;
    void PruneEmpty();

    CInstrument* GetInstrument() const { return m_instrument; }

    std::map<int32_t, std::unique_ptr<CK8100MeasPoint>> Points;
    int32_t Word = 0; // 1 for the analyser project's machine
    int32_t LinkedBranchId = -1;
    int32_t DbKey = 0;
    QString Name;

private:
    mutable int32_t m_cachedNumber = -1;
    CInstrument* m_instrument; // not owned
};
