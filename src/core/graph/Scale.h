#pragma once

#include "calc/Scale.h"
#include "common/Units.h"

#include <cstdint>
#include <memory>
#include <vector>

// Mapping between axis values and pixel coordinates.
class ITransform
{
public:
    enum Type { None = 0, Linear = 1, Logarithmic = 2 };

    virtual ~ITransform() = default;
    virtual double ToPixel(double value) const = 0;
    virtual double ToValue(double pixel) const = 0;
    virtual int GetType() const { return None; }
};

// Maps x1 to p1 and x2 to p2. Equal values or equal pixels make it degenerate:
// every value maps to the middle of the pixel range and every pixel to x1.
class CLinearTransform : public ITransform
{
public:
    CLinearTransform(double x1, double x2, double p1, double p2);

    double ToPixel(double value) const override { return m_k * value + m_q; }
    double ToValue(double pixel) const override { return m_ki * pixel + m_qi; }
    int GetType() const override { return Linear; }

private:
    double m_k = 0.0;
    double m_q = 0.0;
    double m_ki = 0.0;
    double m_qi = 0.0;
};

// Logarithmic axis: a linear mapping of log10(value / floor). The floor is the given
// one, or x1 when that is 0 or less; values of 0 or less count as the floor. Without
// a positive floor there is no mapping and both directions give 0.
class CLogarithmTransform : public ITransform
{
public:
    CLogarithmTransform(double x1, double x2, double p1, double p2, double floor);

    double ToPixel(double value) const override;
    double ToValue(double pixel) const override;
    int GetType() const override { return Logarithmic; }
    double GetFloor() const { return m_floor; }

private:
    std::unique_ptr<CLinearTransform> m_inner;
    double m_floor = 0.0;
};

// Replaces the transform in slot: axis type 1 or 3 linear, 2 logarithmic (with
// floor); true. Any other type leaves the slot empty and returns false.
bool MakeTransform(std::unique_ptr<ITransform>& slot, int axisType, double x1, double x2,
                   double p1, double p2, double floor);

// One value range per physical unit (speed-domain and X-Y graphs). Units match by
// UnitDesc::IsEqual. Entries are heap objects: pointers from Find and GetAt stay
// valid until the entry is removed or the set is destroyed.
class CNUnitScalesBase
{
public:
    struct Entry
    {
        UnitDesc unit;
        CScale scale;
    };

    CNUnitScalesBase() = default;
    CNUnitScalesBase(const CNUnitScalesBase&) = delete;
    CNUnitScalesBase& operator=(const CNUnitScalesBase&) = delete;
    virtual ~CNUnitScalesBase() = default;

    // The scale of the first entry whose unit matches, or null.
    CScale* Find(const UnitDesc& unit) const;
    // Entry i, or null when i is not a valid index.
    Entry* GetAt(int i) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Appends an entry with copies of the unit and of the scale's range and flag.
    void Add(const UnitDesc& unit, const CScale& scale);
    // Copies the range and flag into the matching entry, or adds one.
    void SetScale(const UnitDesc& unit, const CScale& scale);
    // Deletes every matching entry.
    void Remove(const UnitDesc& unit);
    // Clears the automatic flag of every matching entry.
    void SetManual(const UnitDesc& unit);
    // False when at least one entry matches and every matching scale is manual;
    // true otherwise, also when no entry matches.
    bool IsAuto(const UnitDesc& unit) const;
    void SetAllAuto();

protected:
    std::vector<std::unique_ptr<Entry>> m_entries;
};

// The per-unit range set that a graph window owns.
class CNUnitScales : public CNUnitScalesBase
{
};

// One linear transform per unit scale, rebuilt at every frame rendering.
class UnitTransforms
{
public:
    UnitTransforms() = default;
    UnitTransforms(const UnitTransforms&) = delete;
    UnitTransforms& operator=(const UnitTransforms&) = delete;

    // Replaces the list with one CLinearTransform (min, max, from, to) per entry of
    // scales; false (and an empty list) without a scale set.
    bool Build(double pixelFrom, double pixelTo, const CNUnitScalesBase* scales);
    // The transform of the first element whose unit matches, or null.
    ITransform* Find(const UnitDesc& unit) const;
    void Clear() { m_items.clear(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }

private:
    struct Element
    {
        UnitDesc unit;
        std::unique_ptr<ITransform> transform;
    };
    std::vector<Element> m_items;
};
