#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;
class CDataCellImg;
class QImage;

// One listed picture of the image page: a stored one of the first edited cell,
// or a file added since the page opened (ids -1, path set).
struct ImageRow
{
    int32_t cellId = -1;
    int32_t imageId = -1;
    double time = 0.0; // time value: stored time, or the file's last write
    QString name;
    int32_t width = 0;
    int32_t height = 0;
    CDataCellImg* cell = nullptr; // null for an added file: it goes into every edited cell
    QString path;
};

// The rows of the image page without a window. Additions and removals stay here
// until ApplyChanges, which the dialog's OK calls after the cells are saved.
class CellImageRows
{
public:
    enum Column { ColNumber = 0, ColTime = 1, ColCell = 2, ColName = 3, ColSize = 4 };
    enum class AddResult { Added, NoCells, NotFound, NotPicture };

    explicit CellImageRows(const std::vector<CDataCell*>& cells);

    // The stored pictures of the first cell, when every edited cell is an image cell.
    bool Load();
    const std::vector<ImageRow>& Rows() const { return m_rows; }
    const std::vector<ImageRow>& Removed() const { return m_removed; }
    // The shown columns: the cell column only when more than one cell is edited.
    std::vector<int> Columns() const;
    static QString Heading(int column);
    QString Text(int row, int column) const;

    // A picture file: NotFound when it does not exist; NotPicture when it is too
    // large or does not decode within the allocation limit (nothing is said then).
    AddResult AddFile(const QString& path);
    // Rows by index, any order; stored ones are remembered for deletion.
    void Remove(const std::vector<int>& rows);
    // Stores every added file in every edited image cell and deletes the removed
    // stored pictures; false when a write failed (the others are still made).
    bool ApplyChanges();

    // Reads a picture file within the size cap (the setting MaxPictureFileMb) and the
    // decoder's allocation limit; false for anything else.
    static bool LoadPictureFile(const QString& path, QImage& picture);
    // Lets the image cells turn files into stored PNG data through LoadPictureFile.
    static void InstallFileEncoder();

private:
    std::vector<CDataCell*> m_cells;
    std::vector<ImageRow> m_rows;
    std::vector<ImageRow> m_removed;
};
