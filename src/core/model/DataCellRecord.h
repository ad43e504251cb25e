#pragma once

#include "model/dbinterface/CellItemRec.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Raw signal recordings (kind 16): each recording's parts are stored files,
// listed and stored through the database's record operations. No unit and
// no channel through the channel operations.
class CDataCellRecord : public CDataCell
{
public:
    CDataCellRecord(I_Db* db, I_DB_TreeItem* parent);
    CDataCellRecord(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    bool HasLength() const override;
    float GetLength() const override;
    void SetLength(float seconds) override;
    bool HasRecordSampleRate() const override;
    int GetRecordSampleRate() const override;
    void SetRecordSampleRate(int hz) override;
    bool DeleteAllData() override;
    // Each recording passes through a private scratch folder of this process.
    bool CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent) override;

    // input 0..3; the AC flag when ac is true, else the DC flag (1 on, 0 off).
    // False (flag 0) for an input above 3.
    bool GetInputFlag(int input, bool ac, uint8_t& flag) const;

    MeasRecord Block;
};

// One listed picture of an image cell.
struct CellImageInfo
{
    int32_t CellId = 0;
    int32_t RecordId = -1;  // binary record id; negative: not stored
    double Time = 0.0;      // time value
    QString Name;
    int32_t Width = -1;
    int32_t Height = -1;
};

// Loads a picture file and encodes it as PNG bytes. Decoding pictures needs
// the graphics library, which the plant model does not link: the program
// installs the encoder; without one no picture can be added.
using ImageFilePngEncoder = std::function<bool(const QString& path, QByteArray& png)>;
void SetImageFilePngEncoder(ImageFilePngEncoder encoder);

// Pictures (kind 19), kept as binary records of type 0 of the cell.
class CDataCellImg : public CDataCell
{
public:
    CDataCellImg(I_Db* db, I_DB_TreeItem* parent);
    CDataCellImg(I_Db* db, const CellItemRec& row);

    int GetKind() const override;
    bool GetMeasConditions(CellMeasDef& def) const override;
    bool SetMeasConditions(const CellMeasDef& def) override;
    // Pictures are not copied: true, nothing done.
    bool CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent) override;

    bool ListImages(std::vector<CellImageInfo>& images);
    // info.RecordId must be negative (a new picture).
    bool AddImageFile(const CellImageInfo& info, const QString& path);
    bool DeleteImage(int recordId);

    MeasImg Block;

private:
    bool UpdateHasDataFlag();
};
