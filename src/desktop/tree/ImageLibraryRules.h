#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CBranch;
class I_Db;
class QImage;
class QPainter;
class QRect;
class tImage;

// The fitted size of an image in a box: the whole width or the whole height,
// keeping the aspect (sides rounded half away from zero). False when neither
// fits; the image is then drawn over the whole box.
bool FitImageToRect(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int& width, int& height);
// The longer side cut to limit keeping the aspect; false when it is not longer.
bool FitLongerSide(int limit, int& width, int& height);
// White box, the image fitted and centred with magenta as the colour key, black frame.
void DrawImagePreview(QPainter& painter, const QRect& box, const QImage* image);

// Larger files are not read as pictures.
inline constexpr qint64 kMaxImageFileBytes = 64ll * 1024 * 1024;

// The icon library (type 1) and the picture chooser (type 2): images loaded
// from the database, changed only in memory until Apply.
class ImageLibraryRules
{
public:
    ImageLibraryRules(I_Db* db, int type, int maxSide);
    ~ImageLibraryRules();

    // Images of the type, by name; an empty table is an empty list.
    void Load();
    int Count() const { return int(m_images.size()); }
    tImage& At(int row) { return *m_images[std::size_t(row)]; }
    const tImage& At(int row) const { return *m_images[std::size_t(row)]; }
    int RowOfId(int id) const;
    static QString SizeText(const tImage& image);
    static QString DefaultTypeText(int subType);

    // New images from files, named by the file name up to its first dot,
    // scaled to the longer-side limit. A file that does not decode is still
    // an entry (0 x 0); missing files (when checked), folders and files over
    // kMaxImageFileBytes are skipped. Returns the temporary id of the last added, or 0.
    int AddFiles(const QStringList& paths, bool checkExists);
    int LastTemporaryId() const { return m_lastAdded; }
    // Removes rows (any order) and keeps their ids for Apply; returns the row
    // to select afterwards or -1.
    int Delete(std::vector<int> rows);
    // Sets the default type of one row, clearing it on any other image.
    void SetDefaultType(int row, int subType);
    void Rename(int row, const QString& name);
    const std::vector<int>& DeletedIds() const { return m_deleted; }

    // The order of OK: the id check, the icon ids of every branch of the
    // loaded tree that points at a deleted image cleared and saved (then
    // treeChanged runs), the deletions when the check read, then every image
    // saved so that new ones get their ids.
    // The first write the database refuses (its sink said why) ends it with
    // false and StoreRefused: the images not yet deleted stay listed for
    // deletion, so that a second OK tries again.
    bool Apply(const std::function<void()>& treeChanged);
    bool StoreRefused() const { return m_refused; }

    // The id handed back by the icon library's OK.
    static int IconIdAfterOk(int current, int selectedId, bool hasSelection);
    // The id handed back by the picture chooser's OK: the selected image, 0
    // without selection, -1 with several lines.
    static int PictureIdAfterOk(int selectedCount, int selectedId);

private:
    // False when the database refused a branch (it keeps its icon id).
    bool ClearIconIds(CBranch* branch, bool& changed);

    I_Db* m_db;
    int m_type;
    int m_maxSide;
    std::vector<std::unique_ptr<tImage>> m_images;
    std::vector<int> m_deleted;
    int m_nextTemp = 0;
    int m_lastAdded = 0;
    bool m_refused = false;
};
