#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class I_Db;
class tImage;

// The icons of the plant tree rows: one picture per group of cell kinds and
// one per stored branch picture, each loaded (and a picture scaled) once when
// it is first drawn and kept until the cache is freed. A picture the database
// does not hold is not cached, so it is asked for again at the next drawing.
// User-interface thread only.
class TreeIconCache
{
public:
    // Makes the picture of a kind group (kind key); null when it cannot be made.
    using KindPictureLoader = std::function<std::unique_ptr<QImage>(int kindKey)>;

    // The cell-kind pictures come from the icon theme unless a loader is set.
    TreeIconCache();
    ~TreeIconCache();
    TreeIconCache(const TreeIconCache&) = delete;
    TreeIconCache& operator=(const TreeIconCache&) = delete;

    void SetKindPictureLoader(KindPictureLoader loader)
    {
        m_loader = std::move(loader);
        m_failedKindKeys.clear();
    }

    // The key of the group of kinds that share an icon; -1 for a kind outside 1..20.
    static int KindKey(int kind);
    // "_SPEC", "_TIME" ... of a key; empty for an unknown key.
    static QString KindSuffix(int kindKey);
    // The size a picture of size is shown at: the longer side brought down to
    // maxSide (the other rounded half away from zero), smaller ones unchanged.
    static QSize FitToMax(QSize size, int maxSide);
    // The theme picture of a kind group, 26 x 17 pixels; null when the theme lacks it.
    static std::unique_ptr<QImage> LoadThemeKindPicture(int kindKey);

    // Null for a kind outside 1..20 or a picture that cannot be made; a kind
    // group whose picture could not be made is not tried again (the theme
    // does not change while the program runs).
    const QImage* GetCellKindIcon(int kind);
    // Null for ids of 0 or less, without a database, or for an id the database
    // does not hold or holds without a picture.
    const QImage* GetImageIcon(I_Db* db, int imageId, int maxSide);
    void Free();
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    const std::vector<std::unique_ptr<tImage>>& Entries() const { return m_entries; }

private:
    KindPictureLoader m_loader;
    std::vector<std::unique_ptr<tImage>> m_entries;
    std::unordered_map<int, tImage*> m_byKindKey;
    std::unordered_map<int, tImage*> m_byImageId;
    std::unordered_set<int> m_failedKindKeys;
};
