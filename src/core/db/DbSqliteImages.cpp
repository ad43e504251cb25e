/*
 * Stores pictures as PNG bytes in one SQLite table and finds them again by id, type, subtype, name
 * or size. List reads go in steps: a row count sizes the id list, the ids are read, and then each
 * image is fetched by its id. The byte length is asked for before the bytes, because the blob
 * lands in the shared buffer, which is locked at that length and decoded while the lock is held.
 * Images and pictures handed out as raw pointers belong to the caller.
 */
#include "db/DbSqlite.h"

#include "db/ImageCodec.h"
#include "model/dbinterface/Image.h"
#include "common/SharedBuffer.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

const QString kImageTable = QStringLiteral("Tbl_Images");

// An id outside 1 to 2147483647 becomes 0, which SaveImage takes for a new image; 2147483648 would
// otherwise be narrowed to a negative number.
std::int32_t NewRowId(const CSqliteDb& db)
{
    const std::int64_t id = db.GetLastInsertRowId();
    return id > 0 && id <= INT32_MAX ? static_cast<std::int32_t>(id) : 0;
}

bool CountRows(CSqliteDb& db, const QString& sql, std::int32_t& count, SqlBindList params = {})
{
    count = 0;
    return db.SelectOne(sql, {count}, params);
}

bool CountAllImages(CSqliteDb& db, std::int32_t& count)
{
    return CountRows(db, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(kImageTable), count);
}

// At most maxCount ids of the statement.
bool ReadIds(CSqliteDb& db, const QString& sql, int maxCount, std::vector<std::int32_t>& ids,
             SqlBindList params = {})
{
    // The rows are written straight into this vector, so it needs its full size before the select.
    // front() is the target of the first row and sizeof(std::int32_t) the step to the next.
    ids.assign(static_cast<std::size_t>(maxCount > 0 ? maxCount : 0), 0);
    if (ids.empty())
        return true;
    // Goes in as the room available and comes back as the number of rows read: with room for 10
    // and 3 matches, ids is cut to 3.
    int read = maxCount;
    if (!db.SelectRows(sql, read, sizeof(std::int32_t), nullptr, QString(), {ids.front()}, 0.0, 100.0, params)) {
        ids.clear();
        return false;
    }
    ids.resize(static_cast<std::size_t>(read));
    return true;
}

// The stored PNG length of the image; false when the table is empty or the row
// has no bytes.
bool ReadImageLength(CSqliteDb& db, int id, std::int32_t& length)
{
    std::int32_t count = 0;
    if (!CountAllImages(db, count) || count <= 0)
        return false;
    // Starts at 0 so that a length left unwritten, for an unknown id say, fails the test at the
    // end.
    length = 0;
    if (!db.SelectOne(QStringLiteral("SELECT length(ImgData) FROM %1 WHERE ID = %2;").arg(kImageTable).arg(id),
                      {length}))
        return false;
    return length > 0;
}

} // namespace

bool DB_SQLite::DeleteImage(int id)
{
    return Execute(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(kImageTable).arg(id));
}

bool DB_SQLite::DeleteImagesOfType(int type)
{
    return Execute(QStringLiteral("DELETE FROM %1 WHERE Type = %2;").arg(kImageTable).arg(type));
}

bool DB_SQLite::SaveImage(tImage& image)
{
    const QByteArray png = EncodePng(image.Picture.get());
    // A parameter of no type is bound as NULL.
    static const std::int32_t kNoData = 0;
    // Without PNG bytes the column is written as NULL, on an update as well, where this replaces
    // the stored picture. png lives to the end of the function, so the pointer in the bind stays
    // valid for both statements.
    const SqlBind data = png.isEmpty() ? SqlBind(const_cast<std::int32_t*>(&kNoData), 0, SqlBindType::None)
                                       : SqlBind::Blob(png.constData(), static_cast<int>(png.size()));
    // A positive ID names the row to update. The five values fill the placeholders by position, so
    // a new column has to go at the same place in the text and in the list of both statements.
    if (image.ID > 0) {
        return ExecuteBound(
            QStringLiteral("UPDATE %1 SET Name = ?, Type = ?, SubType = ?, Note = ?, ImgData = ? WHERE ID = %2;")
                .arg(kImageTable)
                .arg(image.ID),
            {image.Name, image.Type, image.SubType, image.Note, data});
    }
    if (!ExecuteBound(
            QStringLiteral("INSERT INTO %1(Name, Type, SubType, Note, ImgData) VALUES(?, ?, ?, ?, ?);").arg(kImageTable),
            {image.Name, image.Type, image.SubType, image.Note, data}))
        return false;
    // This is the id of the last insert on the connection, so no other insert may come between.
    image.ID = NewRowId(*this);
    return true;
}

// A picture that is already set is kept: the bytes are still read but not decoded, and the call
// succeeds. Otherwise the caller owns the new QImage.
bool DB_SQLite::ReadImageData(int id, QImage*& picture)
{
    std::int32_t length = 0;
    if (!ReadImageLength(*this, id, length))
        return false;
    // Held until the return, because DecodePicture reads from the locked bytes.
    CSharedBufferLock lock(GetSharedBuffer(), static_cast<std::uint32_t>(length), false, __FILE__, __LINE__);
    if (!lock.Data())
        return false;
    if (!SelectOne(QStringLiteral("SELECT ImgData FROM %1 WHERE ID = %2;").arg(kImageTable).arg(id),
                   {SqlBind::Blob(lock.Data(), length)}))
        return false;
    // Bytes that hold no picture are a failed read, not an empty success.
    if (!picture)
        picture = DecodePicture(lock.Data(), length);
    return picture != nullptr;
}

bool DB_SQLite::ReadImage(int id, tImage& image)
{
    std::int32_t length = 0;
    if (!ReadImageLength(*this, id, length))
        return false;
    CSharedBufferLock lock(GetSharedBuffer(), static_cast<std::uint32_t>(length), false, __FILE__, __LINE__);
    if (!lock.Data())
        return false;
    // Read into locals first, so that a failed read leaves the image as it was.
    std::int32_t rowId = 0, type = 0, subType = 0;
    QString name, note;
    if (!SelectOne(
            QStringLiteral("SELECT ID, Name, Type, SubType, Note, ImgData FROM %1 WHERE ID = %2;").arg(kImageTable).arg(id),
            {rowId, name, type, subType, note, SqlBind::Blob(lock.Data(), length)}))
        return false;
    image.ID = rowId;
    image.Name = name;
    image.Type = type;
    image.SubType = subType;
    image.Note = note;
    // The stored byte length is also what FindImageByNameAndSize compares with, so an image read
    // here can be searched for by its DataSize.
    image.DataSize = length;
    // A picture already there stays. Bytes that cannot be decoded leave Picture null and the read
    // still succeeds, unlike in ReadImageData.
    if (!image.Picture)
        image.Picture.reset(DecodePicture(lock.Data(), length));
    return true;
}

namespace {

// Appends the images that the id statement selects, ordered by name; an image
// that cannot be read is left out.
bool ReadImageList(DB_SQLite& db, std::vector<tImage*>& images, const QString& where)
{
    // Counts the whole table and not just the rows that match, so count is an upper bound. An
    // empty table gives false, while a filter without a match gives true and appends nothing.
    std::int32_t count = 0;
    if (!CountAllImages(db, count) || count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadIds(db, QStringLiteral("SELECT ID FROM %1%2 ORDER BY Name;").arg(kImageTable, where), count, ids))
        return false;
    for (const std::int32_t id : ids) {
        // The unique_ptr frees an image whose read fails; release() passes a good one to the
        // caller, who must delete it.
        auto image = std::make_unique<tImage>();
        if (db.ReadImage(id, *image))
            images.push_back(image.release());
    }
    return true;
}

} // namespace

bool DB_SQLite::ReadImages(std::vector<tImage*>& images) { return ReadImageList(*this, images, QString()); }

bool DB_SQLite::ReadImagesOfType(std::vector<tImage*>& images, int type)
{
    // The leading blank is needed, as the clause is joined directly to the table name.
    return ReadImageList(*this, images, QStringLiteral(" WHERE Type = %1").arg(type));
}

// Tries the lowest id of the type and no other: if that picture cannot be read, the result is
// false even when later rows hold one. A non-null picture on entry is refused and left as it is.
bool DB_SQLite::ReadFirstImageOfType(int type, QImage*& picture)
{
    if (picture)
        return false;
    std::int32_t count = 0;
    if (!CountAllImages(*this, count) || count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadIds(*this, QStringLiteral("SELECT ID FROM %1 WHERE Type = %2 ORDER BY ID;").arg(kImageTable).arg(type),
                 count, ids) ||
        ids.empty())
        return false;
    if (!ReadImageData(ids.front(), picture)) {
        delete picture;
        picture = nullptr;
    }
    return picture != nullptr;
}

// No match gives false and leaves id untouched. A result of true with -1 means that the rows were
// gone between the count and the select.
bool DB_SQLite::FindImageIdOfSubType(int type, int subType, int& id)
{
    const QString where = QStringLiteral(" WHERE Type = %1 AND SubType = %2").arg(type).arg(subType);
    std::int32_t count = 0;
    if (!CountRows(*this, QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(kImageTable, where), count) || count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadIds(*this, QStringLiteral("SELECT ID FROM %1%2 ORDER BY ID;").arg(kImageTable, where), count, ids))
        return false;
    id = ids.empty() ? -1 : ids.front();
    return true;
}

// Sets id to -1 before searching, so a failed search overwrites the caller's value. Without ORDER
// BY, SQL does not fix which of several matches comes first.
bool DB_SQLite::FindImageByNameAndSize(const tImage& image, int& id)
{
    id = -1;
    // The name is bound, so a quote in it needs no escaping; both statements below share this
    // clause and must both pass the name.
    const QString where =
        QStringLiteral(" WHERE Name = ? AND length(ImgData) = %1 AND Type = %2").arg(image.DataSize).arg(image.Type);
    std::int32_t count = 0;
    if (!CountRows(*this, QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(kImageTable, where), count, {image.Name}) ||
        count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadIds(*this, QStringLiteral("SELECT ID FROM %1%2;").arg(kImageTable, where), count, ids, {image.Name}) ||
        ids.empty())
        return false;
    id = ids.front();
    return true;
}

// Of several images with this name the lowest id is taken: 4 and 9 give 4. On false, id keeps its
// value.
bool DB_SQLite::FindImageIdByName(const QString& name, int& id)
{
    std::int32_t count = 0;
    if (!CountRows(*this, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Name = ?;").arg(kImageTable), count, {name}) ||
        count <= 0)
        return false;
    std::int32_t first = 0;
    if (!SelectOne(QStringLiteral("SELECT ID FROM %1 WHERE Name = ? ORDER BY ID LIMIT 1;").arg(kImageTable), {first},
                   {name}))
        return false;
    id = first;
    return true;
}

bool DB_SQLite::RetypeAllImages()
{
    // Tells whether the table can be read; a count of zero is no failure here, unlike in the list
    // reads.
    std::int32_t count = 0;
    if (!CountAllImages(*this, count))
        return false;
    // There is no WHERE clause: every image gets type 1 and subtype 0, and the earlier values are
    // lost.
    return Execute(QStringLiteral("UPDATE %1 SET Type = %2, SubType = %3;").arg(kImageTable).arg(1).arg(0));
}
