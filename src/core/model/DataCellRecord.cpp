#include "model/DataCellRecord.h"

#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/RecordRow.h"
#include "model/DataCellStatic.h"
#include "model/TreeParams.h"
#include "common/FileUtils.h"
#include "platform/InfoWnd.h"
#include "platform/Paths.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr int kImageRecordType = 0;

std::mutex g_encoderLock;
ImageFilePngEncoder g_encoder;

bool EncodeImageFile(const QString& path, QByteArray& png)
{
    ImageFilePngEncoder encoder;
    {
        std::lock_guard<std::mutex> lock(g_encoderLock);
        encoder = g_encoder;
    }
    return encoder && encoder(path, png) && !png.isEmpty();
}

} // namespace

void SetImageFilePngEncoder(ImageFilePngEncoder encoder)
{
    std::lock_guard<std::mutex> lock(g_encoderLock);
    g_encoder = std::move(encoder);
}

// Recording.

CDataCellRecord::CDataCellRecord(I_Db* db, I_DB_TreeItem* parent) : CDataCell(db, parent)
{
    Block.inputFlags = {1, 0, 0, 0, 0, 0, 0, 0};
    Block.duration = 20.0f;
    Block.samplingFrequency = 65536;
}

CDataCellRecord::CDataCellRecord(I_Db* db, const CellItemRec& row)
    : CDataCell(db, row), Block(MeasBlockFromRow<MeasRecord>(row))
{
}

int CDataCellRecord::GetKind() const { return DCK_Record; }

bool CDataCellRecord::GetMeasConditions(CellMeasDef& def) const
{
    WriteMeasBlock(Block, def);
    return true;
}

bool CDataCellRecord::SetMeasConditions(const CellMeasDef& def)
{
    Block = ReadMeasBlock<MeasRecord>(def);
    return true;
}

bool CDataCellRecord::HasLength() const { return true; }
float CDataCellRecord::GetLength() const { return Block.duration; }
void CDataCellRecord::SetLength(float seconds) { Block.duration = seconds; }
bool CDataCellRecord::HasRecordSampleRate() const { return true; }
int CDataCellRecord::GetRecordSampleRate() const { return Block.samplingFrequency; }
void CDataCellRecord::SetRecordSampleRate(int hz) { Block.samplingFrequency = hz; }

bool CDataCellRecord::GetInputFlag(int input, bool ac, uint8_t& flag) const
{
    flag = 0;
    if (input < 0 || input > 3)
        return false;
    flag = Block.inputFlags[size_t(input * 2 + (ac ? 0 : 1))];
    return true;
}

bool CDataCellRecord::DeleteAllData()
{
    std::vector<RecordRow> list;
    if (!Db || !Db->ReadRecordList(this, list))
        return false;
    // Through the interface, so that the has-data bit goes when the last row does.
    return Db->DeleteRecords(this, list, nullptr, 0.0, 1.0);
}

bool CDataCellRecord::CopyDataTo(CDataCell* target, I_InfoWnd* progress, double fromPercent, double toPercent)
{
    if (!target || target->GetKind() != GetKind() || !target->Db)
        return false;
    std::vector<RecordRow> list;
    if (!Db || !Db->ReadRecordList(this, list))
        return false;
    if (list.empty())
        return true;
    // A folder of our own (mode 0700, unique name) rather than a fixed name in
    // the shared temporary folder, which another user could prepare.
    QTemporaryDir scratch(platform::PrivateTempFolder() + QStringLiteral("/rectemp-XXXXXX"));
    if (!scratch.isValid())
        return false;
    const QString folder = scratch.path();
    const double step = (toPercent - fromPercent) / double(list.size());
    double percent = fromPercent;
    for (RecordRow& row : list) {
        if (!Db->ReadRecordParts(this, row, folder))
            return false;
        row.ID = 0;
        if (!target->Db->SaveRecord(target, row, folder))
            return false;
        DeleteFolderContents(folder);
        percent += step;
        if (progress)
            progress->SetProgress(percent);
    }
    return true;
}

// Image.

CDataCellImg::CDataCellImg(I_Db* db, I_DB_TreeItem* parent) : CDataCell(db, parent)
{
    Block.param = 0;
}

CDataCellImg::CDataCellImg(I_Db* db, const CellItemRec& row)
    : CDataCell(db, row), Block(MeasBlockFromRow<MeasImg>(row))
{
}

int CDataCellImg::GetKind() const { return DCK_Img; }

bool CDataCellImg::GetMeasConditions(CellMeasDef& def) const
{
    WriteMeasBlock(Block, def);
    return true;
}

bool CDataCellImg::SetMeasConditions(const CellMeasDef& def)
{
    Block = ReadMeasBlock<MeasImg>(def);
    return true;
}

bool CDataCellImg::CopyDataTo(CDataCell*, I_InfoWnd*, double, double) { return true; }

bool CDataCellImg::ListImages(std::vector<CellImageInfo>& images)
{
    if (!Db)
        return false;
    BinRecord* records = nullptr;
    int count = 0;
    if (!Db->ListBinRecordsFwd(ID, kImageRecordType, records, count)) {
        delete[] records;
        return false;
    }
    std::unique_ptr<BinRecord[]> owned(records);
    for (int i = 0; i < count; ++i) {
        ImgInfoXml xml;
        xml.FromText(records[i].XmlInfo);
        CellImageInfo info;
        info.CellId = ID;
        info.RecordId = records[i].Id;
        info.Time = TimestampToTimeValue(records[i].DateTime);
        info.Name = xml.name;
        info.Width = xml.width;
        info.Height = xml.height;
        images.push_back(info);
        std::free(records[i].Data);
        records[i].Data = nullptr;
    }
    return true;
}

bool CDataCellImg::AddImageFile(const CellImageInfo& info, const QString& path)
{
    if (!Db || ID < 1 || !FileExists(path) || info.RecordId >= 0)
        return false;
    QByteArray png;
    if (!EncodeImageFile(path, png))
        return false;
    BinRecord record;
    record.Id = -1;
    record.DateTime = SystemTimeToTimestamp(GetLocalTime());
    record.Data = reinterpret_cast<unsigned char*>(png.data());
    record.DataLength = int32_t(png.size());
    // The list shows the picture by this description: name and size.
    ImgInfoXml xml;
    xml.name = info.Name;
    xml.width = info.Width;
    xml.height = info.Height;
    record.XmlInfo = xml.ToText();
    const bool saved = Db->SaveBinRecordFwd(ID, kImageRecordType, record);
    record.Data = nullptr;
    // A picture that was not stored is a failure, whatever the flag says.
    const bool flagged = UpdateHasDataFlag();
    return saved && flagged;
}

bool CDataCellImg::DeleteImage(int recordId)
{
    if (!Db || ID < 1 || !Db->DeleteBinRecordFwd(recordId))
        return false;
    return UpdateHasDataFlag();
}

bool CDataCellImg::UpdateHasDataFlag()
{
    int count = 0;
    if (!Db->CountBinRecords(ID, kImageRecordType, count))
        return false;
    return SetHasDataFlag(count > 0);
}
