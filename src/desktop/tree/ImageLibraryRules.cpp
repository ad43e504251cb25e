/*
 * Keeps an editable list of images in memory and writes it to the database in one go, next to
 * helpers that fit and paint previews. Load fills the list; AddFiles, Delete, SetDefaultType and
 * Rename change only that list and the ids noted for deletion; Apply then stores the result.
 * Images added from files carry negative ids until they are saved. The last two functions turn a
 * selection into the id handed back to the caller.
 */
#include "tree/ImageLibraryRules.h"

#include "common/NumericHelpers.h"
#include "graph/ImageHelpers.h"
#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "settings/StrBearings.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace {

int RoundInt(double v)
{
    return int(RoundHalfAway(v));
}

// QImageReader's limit for one decoded picture, so a small file cannot
// announce a huge bitmap.
constexpr int kDecodeLimitMb = 256;

} // namespace

bool FitImageToRect(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int& width, int& height)
{
    // An image without area has no aspect ratio and would divide by zero below, so the whole box
    // is returned.
    if (imageWidth <= 0 || imageHeight <= 0) {
        width = boxWidth;
        height = boxHeight;
        return false;
    }
    const int heightAtFullWidth = RoundInt(double(imageHeight) / imageWidth * boxWidth);
    const int widthAtFullHeight = RoundInt(double(imageWidth) / imageHeight * boxHeight);
    if (heightAtFullWidth > boxHeight) {
        if (widthAtFullHeight > boxWidth) {
            width = boxWidth;
            height = boxHeight;
            return false;
        }
        width = widthAtFullHeight;
        height = boxHeight;
        return true;
    }
    // Reached when the full width fits the box height. In a 100 x 50 box a 200 x 50 image gives 25
    // and 200 and ends as 100 x 25, while a 40 x 80 image took the branch above (200 > 50) and
    // became 25 x 50. Both sizes fit only when the shapes match up to rounding; the longer image
    // side then fills the box.
    if (widthAtFullHeight <= boxWidth && imageHeight >= imageWidth) {
        width = widthAtFullHeight;
        height = boxHeight;
    } else {
        width = boxWidth;
        height = heightAtFullWidth;
    }
    return true;
}

bool FitLongerSide(int limit, int& width, int& height)
{
    if (width > height && width > limit) {
        // The shorter side is computed first, while the old longer side is still there to divide
        // by: with limit 32, 64 x 48 becomes 32 x 24.
        height = RoundInt(double(limit) * height / width);
        width = limit;
        return true;
    }
    if (height >= width && height > limit) {
        width = RoundInt(double(limit) * width / height);
        height = limit;
        return true;
    }
    return false;
}

void DrawImagePreview(QPainter& painter, const QRect& box, const QImage* image)
{
    painter.fillRect(box, Qt::white);
    if (image && !image->isNull()) {
        int w = 0, h = 0;
        QRect target = box;
        if (FitImageToRect(box.width(), box.height(), image->width(), image->height(), w, h))
            target = QRect(box.left() + RoundInt((box.width() - w) / 2.0), box.top() + RoundInt((box.height() - h) / 2.0),
                           w, h);
        painter.drawImage(target, MakeMagentaTransparent(*image));
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // With a one pixel pen drawRect paints one pixel past the right and bottom of its rectangle,
    // so it is shrunk to keep the frame inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

ImageLibraryRules::ImageLibraryRules(I_Db* db, int type, int maxSide)
    : m_db(db)
    , m_type(type)
    , m_maxSide(maxSide)
{
}

// Defined here because the header only forward declares tImage, and unique_ptr needs the full type
// to delete it.
ImageLibraryRules::~ImageLibraryRules() = default;

void ImageLibraryRules::Load()
{
    m_images.clear();
    std::vector<tImage*> read;
    if (m_db && m_db->ReadImagesOfType(read, m_type)) {
        for (tImage* image : read)
            m_images.emplace_back(image);
    } else {
        // A failed read may still have returned some images; they are freed and the list stays
        // empty.
        for (tImage* image : read)
            delete image;
    }
}

int ImageLibraryRules::RowOfId(int id) const
{
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i]->ID == id)
            return int(i);
    }
    return -1;
}

QString ImageLibraryRules::SizeText(const tImage& image)
{
    const int w = image.Picture ? image.Picture->width() : 0;
    const int h = image.Picture ? image.Picture->height() : 0;
    return QString::asprintf("%dx%d px", w, h);
}

QString ImageLibraryRules::DefaultTypeText(int subType)
{
    switch (subType) {
    case 1:
        return g_strIconsDld.Type_Machine;
    case 2:
        return g_strIconsDld.Type_MP_1D;
    case 3:
        return g_strIconsDld.Type_MP_2D;
    case 4:
        return g_strIconsDld.Type_MP_3D;
    default:
        return g_strIconsDld.Type_None;
    }
}

int ImageLibraryRules::AddFiles(const QStringList& paths, bool checkExists)
{
    int last = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (checkExists && (!info.exists() || info.isDir()))
            continue;
        if (info.isDir() || info.size() > kMaxImageFileBytes)
            continue;
        auto image = std::make_unique<tImage>();
        image->Name = info.fileName().section(QLatin1Char('.'), 0, 0);
        image->Type = m_type;
        image->SubType = 0;
        QImageReader reader(path);
        reader.setAllocationLimit(kDecodeLimitMb);
        QImage picture = reader.read();
        if (!picture.isNull()) {
            int w = picture.width(), h = picture.height();
            if (FitLongerSide(m_maxSide, w, h))
                picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image->Picture = std::make_unique<QImage>(std::move(picture));
        }
        // Counts down -1, -2 and so on, so temporary ids clash neither with positive ones nor with
        // 0, which means nothing was added.
        image->ID = --m_nextTemp;
        last = image->ID;
        m_images.push_back(std::move(image));
    }
    if (last != 0)
        m_lastAdded = last;
    return last;
}

int ImageLibraryRules::Delete(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return -1;
    // Erasing from the highest row down keeps the lower row numbers valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= Count())
            continue;
        m_deleted.push_back(m_images[std::size_t(*it)]->ID);
        m_images.erase(m_images.begin() + *it);
    }
    // The row before the lowest deleted one: deleting 2 and 4 of five selects 1, deleting 0
    // selects the new row 0, and an emptied list gives -1.
    const int select = std::max(rows.front() - 1, 0);
    return select < Count() ? select : -1;
}

void ImageLibraryRules::SetDefaultType(int row, int subType)
{
    if (row < 0 || row >= Count())
        return;
    for (auto& image : m_images) {
        if (image->SubType == subType)
            image->SubType = 0;
    }
    m_images[std::size_t(row)]->SubType = subType;
}

void ImageLibraryRules::Rename(int row, const QString& name)
{
    if (row >= 0 && row < Count())
        m_images[std::size_t(row)]->Name = name;
}

bool ImageLibraryRules::ClearIconIds(CBranch* branch, bool& changed)
{
    if (!branch)
        return true;
    if (std::find(m_deleted.begin(), m_deleted.end(), branch->IcoId) != m_deleted.end()) {
        const int32_t stored = branch->IcoId;
        // Cleared before saving because SaveTreeItem is given the branch itself; a refusal puts
        // the id back. Branches saved earlier in the walk stay cleared.
        branch->IcoId = 0;
        if (m_db && !m_db->SaveTreeItem(branch)) {
            branch->IcoId = stored;
            return false;
        }
        changed = true;
    }
    // Children that are not branches become null in the cast and return true at the top, so they
    // do not stop the walk.
    for (I_DB_TreeItem* child : branch->GetChildren())
        if (!ClearIconIds(dynamic_cast<CBranch*>(child), changed))
            return false;
    return true;
}

bool ImageLibraryRules::Apply(const std::function<void()>& treeChanged)
{
    if (!m_db)
        return false;
    std::vector<tImage*> all;
    const bool checked = m_db->ReadImages(all);
    for (tImage* image : all)
        delete image;

    // Every branch of the tree, shown or not: a collapsed one must not keep
    // an id that no longer exists.
    bool changed = false;
    m_refused = false;
    // A branch the database refused keeps its icon: its image is not
    // deleted then, and nothing more is written (the sink said why once).
    if (!m_deleted.empty() && !ClearIconIds(m_db->TreeRoot.Get(), changed))
        m_refused = true;
    // Runs after a refusal too, since some branches may already have lost their icons.
    if (treeChanged)
        treeChanged();
    if (m_refused)
        return false;

    if (checked) {
        for (int id : m_deleted) {
            // Negative ids belong to images added and removed before any save, so there is no row
            // to delete.
            if (id > 0)
                m_db->DeleteImage(id);
        }
    }
    // Emptied before the saving, so a retry after a refused SaveImage does not repeat the
    // deletions.
    m_deleted.clear();
    for (auto& image : m_images) {
        if (!m_db->SaveImage(*image)) {
            m_refused = true;
            return false;
        }
    }
    return true;
}

int ImageLibraryRules::IconIdAfterOk(int current, int selectedId, bool hasSelection)
{
    if (hasSelection)
        return selectedId;
    return current < 0 ? -1 : current;
}

int ImageLibraryRules::PictureIdAfterOk(int selectedCount, int selectedId)
{
    if (selectedCount == 1)
        return selectedId;
    return selectedCount == 0 ? 0 : -1;
}
