/*
 * Keeps the picture list of the image page and turns it into writes on the edited cells. Load
 * fills the rows from the first cell, AddFile appends files that decode as pictures, and Remove
 * takes rows out and notes the stored ones. Nothing reaches a cell until ApplyChanges runs.
 * LoadPictureFile is the common gate for files, used both when a file is added and by the encoder
 * that produces the stored PNG data.
 */
#include "celldlg/CellImageRows.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "model/DataCellRecord.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace {

// The decoder may take this much memory for one picture, so a forged header
// cannot exhaust it.
constexpr int kPictureAllocationLimitMb = 256;

// Builds the time from the file's local date and clock fields, down to milliseconds; 0.0 when the
// conversion fails.
TimeValue FileWriteTime(const QFileInfo& info)
{
    const QDateTime time = info.lastModified();
    SYSTEMTIME st{};
    st.wYear = uint16_t(time.date().year());
    st.wMonth = uint16_t(time.date().month());
    st.wDay = uint16_t(time.date().day());
    st.wHour = uint16_t(time.time().hour());
    st.wMinute = uint16_t(time.time().minute());
    st.wSecond = uint16_t(time.time().second());
    st.wMilliseconds = uint16_t(time.time().msec());
    FILETIME ft{};
    return SystemTimeToFileTime(st, ft) ? FileTimeToTimeValue(ft) : 0.0;
}

} // namespace

CellImageRows::CellImageRows(const std::vector<CDataCell*>& cells)
{
    for (CDataCell* cell : cells)
        if (cell)
            m_cells.push_back(cell);
}

bool CellImageRows::Load()
{
    m_rows.clear();
    if (m_cells.empty())
        return false;
    // This check of the whole selection must come first: it is what makes the static_cast of the
    // front cell below valid. One cell of another kind leaves the page without rows.
    for (CDataCell* cell : m_cells)
        if (!cell->IsImage() || !dynamic_cast<CDataCellImg*>(cell))
            return false;
    auto* first = static_cast<CDataCellImg*>(m_cells.front());
    std::vector<CellImageInfo> images;
    if (!first->ListImages(images))
        return false;
    for (const CellImageInfo& info : images) {
        ImageRow row;
        row.cellId = info.CellId;
        row.imageId = info.RecordId;
        row.time = info.Time;
        row.name = info.Name;
        row.width = info.Width;
        row.height = info.Height;
        row.cell = first;
        m_rows.push_back(row);
    }
    return true;
}

std::vector<int> CellImageRows::Columns() const
{
    if (m_cells.size() > 1)
        return {ColNumber, ColTime, ColCell, ColName, ColSize};
    return {ColNumber, ColTime, ColName, ColSize};
}

QString CellImageRows::Heading(int column)
{
    switch (column) {
    case ColNumber:
        return QStringLiteral("#");
    case ColTime:
        return g_strCommon.DateTime;
    case ColCell:
        return g_strCommon.DataCell;
    case ColName:
        return g_strCommon.Name;
    case ColSize:
        return g_strCommon.Size;
    default:
        return QString();
    }
}

QString CellImageRows::Text(int index, int column) const
{
    if (index < 0 || index >= int(m_rows.size()))
        return QString();
    const ImageRow& row = m_rows[size_t(index)];
    switch (column) {
    case ColNumber:
        return FormatInteger(index + 1);
    case ColTime:
        return FormatTimeValue(row.time);
    case ColCell: {
        // An added file has no cell of its own and will go into each edited image cell, so the
        // names of the edited cells are listed instead.
        if (row.cell)
            return row.cell->Name;
        QStringList names;
        for (const CDataCell* cell : m_cells)
            names << cell->Name;
        return names.join(QStringLiteral(", "));
    }
    case ColName:
        return row.name;
    case ColSize:
        return QStringLiteral("%1x%2px").arg(row.width).arg(row.height);
    default:
        return QString();
    }
}

bool CellImageRows::LoadPictureFile(const QString& path, QImage& picture)
{
    picture = QImage();
    const QFileInfo info(path);
    // A setting of 0 or less counts as 1 MB. The 64-bit type keeps the product in bytes from
    // overflowing. A file of exactly the cap passes: at 1 MB, 1048576 bytes are accepted and
    // 1048577 are not.
    const qint64 capMb = std::max(GetUserSettings().MaxPictureFileMb, 1);
    if (!info.isFile() || info.size() > capMb * 1024 * 1024)
        return false;
    QImageReader reader(path);
    // The limit is a static setting of QImageReader, so it also affects other readers in the
    // process.
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    return reader.read(&picture) && !picture.isNull();
}

void CellImageRows::InstallFileEncoder()
{
    SetImageFilePngEncoder([](const QString& path, QByteArray& png) {
        png.clear();
        QImage picture;
        if (!LoadPictureFile(path, picture))
            return false;
        QBuffer buffer(&png);
        return buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
    });
}

CellImageRows::AddResult CellImageRows::AddFile(const QString& path)
{
    if (m_cells.empty())
        return AddResult::NoCells;
    const QFileInfo info(path);
    if (!info.isFile())
        return AddResult::NotFound;
    // The picture is decoded here to prove that it can be and to get its size; the row keeps the
    // path, not the pixels.
    QImage picture;
    if (!LoadPictureFile(path, picture))
        return AddResult::NotPicture;
    ImageRow row;
    row.time = FileWriteTime(info);
    // Drops the last suffix only: "pump.2.jpg" gives "pump.2".
    row.name = info.completeBaseName();
    row.width = picture.width();
    row.height = picture.height();
    row.path = info.absoluteFilePath();
    m_rows.push_back(row);
    return AddResult::Added;
}

void CellImageRows::Remove(const std::vector<int>& rows)
{
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Erasing from the highest index down keeps the lower ones valid. With rows A, B, C and {0,
    // 2}, C and then A go and B stays; going up, index 2 would be out of range after the first
    // erase. Duplicates are dropped above, or {1, 1} would take two rows.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it < 0 || *it >= int(m_rows.size()))
            continue;
        // row refers into m_rows, so it must be copied before the erase. An added file has id -1
        // and just disappears.
        const ImageRow& row = m_rows[size_t(*it)];
        if (row.imageId >= 1)
            m_removed.push_back(row);
        m_rows.erase(m_rows.begin() + *it);
    }
}

bool CellImageRows::ApplyChanges()
{
    bool ok = true;
    for (CDataCell* cell : m_cells) {
        auto* image = dynamic_cast<CDataCellImg*>(cell);
        if (!image)
            continue;
        for (const ImageRow& row : m_rows) {
            if (row.imageId >= 0 || row.path.isEmpty())
                continue;
            CellImageInfo info;
            info.CellId = image->ID;
            info.RecordId = -1;
            info.Time = row.time;
            info.Name = row.name;
            info.Width = row.width;
            info.Height = row.height;
            // The call stands before "&& ok" so that the remaining writes still run after a
            // failure; the deletions below do the same.
            ok = image->AddImageFile(info, row.path) && ok;
        }
    }
    for (const ImageRow& row : m_removed)
        if (row.cell && row.cell->ID > 0 && row.imageId > 0)
            ok = row.cell->DeleteImage(row.imageId) && ok;
    m_removed.clear();
    return ok;
}
