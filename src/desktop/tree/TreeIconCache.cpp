/*
 * Turns a cell kind or a stored image id into a picture ready to draw and remembers each success,
 * so later calls cost one map lookup. Both getters take the same path: the map, then the source
 * (loader or database), then a new tImage entry. m_entries owns the entries while the two maps
 * hold bare pointers to them. Growth of the vector moves only the owning pointers, so a returned
 * picture stays valid until Free or destruction.
 */
#include "tree/TreeIconCache.h"

#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "common/NumericHelpers.h"

#include <QIcon>
#include <QPainter>

namespace {

struct KindGroup
{
    int key;
    const char16_t* suffix;
    const char* themeIcon;
};

// Kind groups by key; the pictures are icons of the theme.
const KindGroup kGroups[] = {
    {6, u"_TIME", "labplot-xy-curve"},
    {7, u"_SPEC", "office-chart-bar"},
    {8, u"_TREND", "office-chart-line"},
    {9, u"_ORBIT", "office-chart-ring"},
    {10, u"_ORDA", "office-chart-area"},
    {11, u"_KRYL", "office-chart-scatter"},
    {12, u"_RECORD", "media-record"},
    {13, u"_APS", "office-chart-line-stacked"},
    {14, u"_CENTLN", "office-chart-polar"},
    {15, u"_PSHIFT", "media-playlist-repeat"},
    {16, u"_IMAGE", "image-x-generic"},
};

// The key -1 that KindKey gives for an unknown kind matches no row and ends as null too.
const KindGroup* FindGroup(int key)
{
    for (const KindGroup& group : kGroups) {
        if (group.key == key)
            return &group;
    }
    return nullptr;
}

constexpr int kKindIconWidth = 26;
constexpr int kKindIconHeight = 17;
// The alpha byte is FF, so only fully opaque, exact magenta matches; a neighbouring shade stays
// visible.
constexpr QRgb kMagenta = 0xFFFF00FF;

// Stored pictures mark their transparent parts in magenta.
void MakeMagentaTransparent(QImage& image)
{
    // In this format each pixel is one plain QRgb, whatever the stored depth or palette, which the
    // cast and the comparison below rely on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == kMagenta)
                line[x] = 0;
        }
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TreeIconCache::TreeIconCache() : m_loader(&TreeIconCache::LoadThemeKindPicture) {}

// Defined here because the header only declares tImage, and destroying the entries needs the
// complete type.
TreeIconCache::~TreeIconCache() = default;

// Kinds and keys are separate numberings whose ranges overlap, so one must not be passed for the
// other: kind 10 gives key 6 ("_TIME"), while kind 6 gives key 8 ("_TREND").
int TreeIconCache::KindKey(int kind)
{
    switch (kind) {
    case 7: case 8: return 7;
    case 9: case 10: return 6;
    case 12: return 9;
    case 13: return 10;
    case 14: return 13;
    case 15: return 11;
    case 16: return 12;
    case 17: return 14;
    case 18: return 15;
    case 19: return 16;
    case 1: case 2: case 3: case 4: case 5: case 6: case 11: case 20: return 8;
    default: return -1;
    }
}

QString TreeIconCache::KindSuffix(int kindKey)
{
    const KindGroup* group = FindGroup(kindKey);
    return group ? QString::fromUtf16(group->suffix) : QString();
}

QSize TreeIconCache::FitToMax(QSize size, int maxSide)
{
    const int w = size.width();
    const int h = size.height();
    // A maxSide of 0 or less means no limit.
    if (w <= 0 || h <= 0 || maxSide <= 0)
        return size;
    // The double keeps the fraction for the rounding: 64 x 48 with maxSide 16 gives 16 x 12. A
    // square picture takes the second branch.
    if (w > h && w > maxSide)
        return QSize(maxSide, RoundToInt(double(maxSide) * h / w));
    if (h >= w && h > maxSide)
        return QSize(RoundToInt(double(maxSide) * w / h), maxSide);
    return size;
}

std::unique_ptr<QImage> TreeIconCache::LoadThemeKindPicture(int kindKey)
{
    const KindGroup* group = FindGroup(kindKey);
    if (!group)
        return nullptr;
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(group->themeIcon));
    if (icon.isNull())
        return nullptr;
    auto picture = std::make_unique<QImage>(kKindIconWidth, kKindIconHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the icon covers only part of it.
    picture->fill(Qt::transparent);
    QPainter painter(picture.get());
    // A square of the full height, centred: (26 - 17) / 2 leaves 4 columns free on the left and 5
    // on the right.
    icon.paint(&painter, QRect((kKindIconWidth - kKindIconHeight) / 2, 0, kKindIconHeight, kKindIconHeight));
    return picture;
}

const QImage* TreeIconCache::GetCellKindIcon(int kind)
{
    const int key = KindKey(kind);
    if (key < 0)
        return nullptr;
    // Loaded pictures are looked up before the loader is considered, so a loader set later serves
    // only groups not loaded yet, until Free.
    if (auto found = m_byKindKey.find(key); found != m_byKindKey.end())
        return found->second->Picture.get();
    if (m_failedKindKeys.count(key))
        return nullptr;
    std::unique_ptr<QImage> picture = m_loader ? m_loader(key) : nullptr;
    if (!picture || picture->isNull()) {
        m_failedKindKeys.insert(key);
        return nullptr;
    }
    auto entry = std::make_unique<tImage>();
    // Keeps the entry apart from database images, whose ids are above 0 here.
    entry->ID = -1;
    entry->Name = QStringLiteral("RESOURCE_CELL_ICON") + KindSuffix(key);
    entry->Type = 1;
    entry->SubType = key;
    entry->Picture = std::move(picture);
    // The raw pointer has to be taken before the move below empties entry.
    m_byKindKey[key] = entry.get();
    m_entries.push_back(std::move(entry));
    return m_entries.back()->Picture.get();
}

const QImage* TreeIconCache::GetImageIcon(I_Db* db, int imageId, int maxSide)
{
    if (imageId <= 0)
        return nullptr;
    // The id alone is the key, so the maxSide of the first successful call fixes the size until
    // Free.
    if (auto found = m_byImageId.find(imageId); found != m_byImageId.end())
        return found->second->Picture.get();
    if (!db)
        return nullptr;
    auto entry = std::make_unique<tImage>();
    if (!db->ReadImage(imageId, *entry) || !entry->Picture || entry->Picture->isNull())
        return nullptr;
    QImage& picture = *entry->Picture;
    // Must come before the scaling: smoothing would blend magenta into its neighbours, and those
    // edge pixels would no longer match.
    MakeMagentaTransparent(picture);
    const QSize shown = FitToMax(picture.size(), maxSide);
    if (shown != picture.size())
        picture = picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_byImageId[imageId] = entry.get();
    m_entries.push_back(std::move(entry));
    return m_entries.back()->Picture.get();
}

// Ends the life of every picture handed out, so callers must not keep pointers across it. Failed
// kind groups are forgotten too and get another try.
void TreeIconCache::Free()
{
    m_failedKindKeys.clear();
    m_byKindKey.clear();
    m_byImageId.clear();
    m_entries.clear();
}
