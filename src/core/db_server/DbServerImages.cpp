// The picture library (Tbl_Images) on the server back ends.
#include "db_server/DbMsSql.h"

#include "db/ImageCodec.h"
#include "db_server/ServerBind.h"
#include "model/dbinterface/Image.h"
#include "common/SharedBuffer.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

using srv::WithId;

namespace {
const QString kImages = QStringLiteral("Tbl_Images");
} // namespace

// Decides in ReadImageBytes where a picture's bytes go: true uses the locked shared buffer, false
// a buffer allocated for that one read.
bool DB_MsSql_2008::UsesSharedImageBuffer() const { return true; }
// MySQL reads each picture into a buffer of its own length.
bool DB_MySql::UsesSharedImageBuffer() const { return false; }

// where is appended directly to the table name, so it is either empty or begins with a space.
// count changes on success alone.
bool DB_MsSql_2008::CountImages(const QString& where, int& count)
{
    std::int32_t n = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(GetQualifiedTableName(kImages), where),
                  {srv::IntCol(n)})
        != 1)
        return false;
    count = n;
    return true;
}

// Reads at most maxCount ids into ids, replacing its content. maxCount may be larger than the
// number of matches: with 12 pictures and 3 of the wanted type, 12 slots are made and the vector
// is cut to 3 at the end.
bool DB_MsSql_2008::ReadImageIds(const QString& where, const QString& order, int maxCount, std::vector<std::int32_t>& ids)
{
    ids.assign(std::size_t(std::max(maxCount, 0)), 0);
    // This return must stay ahead of the query, because front() on an empty vector is undefined.
    if (ids.empty())
        return true;
    int read = maxCount;
    // The first element is the target and the size of one id is the step to the next, so the rows
    // fill the vector's memory directly.
    if (!SelectWithProgress(QStringLiteral("SELECT ID FROM %1%2%3;").arg(GetQualifiedTableName(kImages), where, order),
                            read, int(sizeof(std::int32_t)), nullptr, QString(), {srv::IntCol(ids.front())}, 0, 0)) {
        ids.clear();
        return false;
    }
    ids.resize(std::size_t(read));
    return true;
}

bool DB_MsSql_2008::DeleteImage(int id)
{
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE ID = %2"), GetQualifiedTableName(kImages), id));
}

bool DB_MsSql_2008::DeleteImagesOfType(int type)
{
    return Execute(WithId(QStringLiteral("DELETE FROM %1 WHERE Type = %2"), GetQualifiedTableName(kImages), type));
}

// A positive ID updates that row, otherwise a new row is inserted and image.ID gets its id. Both
// statements take the same five parameters in the same order.
bool DB_MsSql_2008::SaveImage(tImage& image)
{
    // A picture that does not encode is stored without bytes, which no read
    // takes for a picture.
    const QByteArray png = EncodePng(image.Picture.get());
    const std::vector<ParamBinding> params = {srv::Text(image.Name), srv::Int(image.Type), srv::Int(image.SubType),
                                              srv::Text(image.Note),
                                              srv::Bytes(png.constData(), int(png.size()))};
    const QString table = GetQualifiedTableName(kImages);
    if (image.ID > 0)
        return ExecuteBound(WithId(QStringLiteral("UPDATE %1 SET Name = ?, Type = ?, SubType = ?, Note = ?, ImgData = ? "
                                                  "WHERE ID = %2;"),
                                   table, image.ID),
                            params);
    if (!ExecuteBound(QStringLiteral("INSERT INTO %1(Name, Type, SubType, Note, ImgData) VALUES(?,?,?,?,?);").arg(table),
                      params))
        return false;
    int id = 0;
    // The picture is already stored at this point, so a failure to read its id does not make the
    // save fail; image.ID then keeps its old value.
    if (ReadLastInsertId(id))
        image.ID = id;
    return true;
}

// Common path of ReadImageData and ReadImage. It asks for the length first, then reads the row
// into a buffer of that size and passes the bytes to use, which runs once on success and not at
// all on failure. columns must end with ImgData and targets must cover the columns before it,
// because the binding for the bytes is added last.
bool DB_MsSql_2008::ReadImageBytes(int id, const QString& columns, std::vector<ColumnBinding> targets,
                                   const std::function<void(const void*, int)>& use)
{
    int count = 0;
    if (!CountImages(QString(), count) || count <= 0)
        return false;
    const QString table = GetQualifiedTableName(kImages);
    // A missing row and a picture stored without bytes both end here as a failed read.
    std::int32_t length = 0;
    if (SelectRow(WithId(QStringLiteral("SELECT %3(ImgData) FROM %1 WHERE ID = %2;"), table, id).arg(BlobLengthFunction()),
                  {srv::IntCol(length)})
            != 1
        || length <= 0)
        return false;
    // Applies to both kinds of buffer, so back ends with a buffer of their own have the same upper
    // limit.
    if (std::uint32_t(length) > CSharedBuffer::kSharedBufferLimit) {
        ReportText(QStringLiteral("DBase : error while getting data"));
        return false;
    }
    const QString sql = WithId(QStringLiteral("SELECT %3 FROM %1 WHERE ID = %2;"), table, id).arg(columns);
    if (UsesSharedImageBuffer()) {
        CSharedBufferLock lock(GetSharedBuffer(), std::uint32_t(length), false, __FILE__, __LINE__);
        if (!lock.Data())
            return false;
        targets.push_back(srv::BytesCol(lock.Data(), length));
        if (SelectRow(sql, targets) != 1)
            return false;
        // Runs while the lock is still held. The pointer is good for the duration of this call, so
        // use must decode or copy the bytes and not keep the address.
        use(lock.Data(), length);
        return true;
    }
    // The memory is left unfilled because the read is to overwrite it; it is not used unless the
    // row arrived.
    QByteArray bytes(length, Qt::Uninitialized);
    targets.push_back(srv::BytesCol(bytes.data(), length));
    if (SelectRow(sql, targets) != 1)
        return false;
    use(bytes.constData(), length);
    return true;
}

// Decodes into picture if that is null on entry; a picture passed in is kept and not replaced. The
// caller owns the result.
bool DB_MsSql_2008::ReadImageData(int id, QImage*& picture)
{
    if (!ReadImageBytes(id, QStringLiteral("ImgData"), {}, [&picture](const void* bytes, int length) {
            if (!picture)
                picture = DecodePicture(bytes, length);
        }))
        return false;
    // Bytes that hold no picture are a failed read, not an empty success.
    return picture != nullptr;
}

bool DB_MsSql_2008::ReadImage(int id, tImage& image)
{
    // Read into locals first, so that a failed read leaves the image as it was.
    std::int32_t rowId = 0, type = 0, subType = 0;
    QString name, note;
    return ReadImageBytes(id, QStringLiteral("ID, Name, Type, SubType, Note, ImgData"),
                          {srv::IntCol(rowId), srv::TextCol(name), srv::IntCol(type), srv::IntCol(subType),
                           srv::TextCol(note)},
                          [&](const void* bytes, int length) {
                              // Reached after the whole row has been read, which is when the
                              // locals are copied into the image.
                              image.ID = rowId;
                              image.Name = name;
                              image.Type = type;
                              image.SubType = subType;
                              image.Note = note;
                              // The length of the stored bytes, the same measure by which
                              // FindImageByNameAndSize compares.
                              image.DataSize = length;
                              // A picture already present stays. If the bytes do not decode,
                              // Picture remains empty and the read still succeeds with the other
                              // fields filled, unlike in ReadImageData.
                              if (!image.Picture)
                                  image.Picture.reset(DecodePicture(bytes, length));
                          });
}

// Appends the matching pictures, sorted by name, to images; the caller owns the new objects and
// must delete them. An empty library gives false, while a filter that matches nothing gives true
// with nothing added.
bool DB_MsSql_2008::ReadImageList(std::vector<tImage*>& images, const QString& where)
{
    int count = 0;
    // The count covers the whole library and not the filter. It is merely an upper limit for the
    // ids, which ReadImageIds cuts to the real number.
    if (!CountImages(QString(), count) || count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadImageIds(where, QStringLiteral(" ORDER BY Name"), count, ids))
        return false;
    for (const std::int32_t id : ids) {
        auto image = std::make_unique<tImage>();
        // A picture that cannot be read, such as one stored without bytes, is left out and the
        // list goes on. The unique_ptr frees its object; release hands over the others.
        if (ReadImage(id, *image))
            images.push_back(image.release());
    }
    return true;
}

bool DB_MsSql_2008::ReadImages(std::vector<tImage*>& images) { return ReadImageList(images, QString()); }

bool DB_MsSql_2008::ReadImagesOfType(std::vector<tImage*>& images, int type)
{
    return ReadImageList(images, QStringLiteral(" WHERE Type = %1").arg(type));
}

// Takes the picture with the lowest ID of the type. picture must be null on entry, because
// ReadImageData would keep an existing one and report it as read. If that first picture fails, the
// next one is not tried.
bool DB_MsSql_2008::ReadFirstImageOfType(int type, QImage*& picture)
{
    if (picture)
        return false;
    int count = 0;
    if (!CountImages(QString(), count) || count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadImageIds(QStringLiteral(" WHERE Type = %1").arg(type), QStringLiteral(" ORDER BY ID"), count, ids)
        || ids.empty())
        return false;
    if (!ReadImageData(ids.front(), picture)) {
        delete picture;
        picture = nullptr;
    }
    return picture != nullptr;
}

// Gives the lowest matching ID, or false with id unchanged if there is none.
bool DB_MsSql_2008::FindImageIdOfSubType(int type, int subType, int& id)
{
    const QString where = QStringLiteral(" WHERE Type = %1 AND SubType = %2").arg(type).arg(subType);
    int count = 0;
    if (!CountImages(where, count) || count <= 0)
        return false;
    std::vector<std::int32_t> ids;
    if (!ReadImageIds(where, QStringLiteral(" ORDER BY ID"), count, ids))
        return false;
    // The list can be empty although the count was not, if the row was deleted between the two
    // queries; id is then -1.
    id = ids.empty() ? -1 : ids.front();
    return true;
}

// Looks for a stored picture with the same name, type and number of bytes; the content itself is
// not compared. id is -1 whenever the result is false. With several matches no order is asked for,
// so any of them may be returned.
bool DB_MsSql_2008::FindImageByNameAndSize(const tImage& image, int& id)
{
    id = -1;
    // The name is bound as a parameter because it may contain quotes; the numbers go into the
    // text. Both queries use this condition and so both must bind the name.
    const QString where = QStringLiteral(" WHERE Name = ? AND %1(ImgData) = %2 AND Type = %3")
                              .arg(BlobLengthFunction())
                              .arg(image.DataSize)
                              .arg(image.Type);
    const QString table = GetQualifiedTableName(kImages);
    std::int32_t count = 0;
    if (SelectRowBound(QStringLiteral("SELECT COUNT(*) FROM %1%2;").arg(table, where), {srv::Text(image.Name)},
                       {srv::IntCol(count)})
            != 1
        || count <= 0)
        return false;
    std::int32_t first = 0;
    if (SelectRowBound(QStringLiteral("SELECT ID FROM %1%2;").arg(table, where), {srv::Text(image.Name)},
                       {srv::IntCol(first)})
        != 1)
        return false;
    id = first;
    return true;
}

// Of several pictures with this name the one with the lowest ID is taken. When nothing is found id
// keeps its old value, unlike in FindImageByNameAndSize.
bool DB_MsSql_2008::FindImageIdByName(const QString& name, int& id)
{
    const QString table = GetQualifiedTableName(kImages);
    std::int32_t count = 0;
    if (SelectRowBound(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Name = ?;").arg(table), {srv::Text(name)},
                       {srv::IntCol(count)})
            != 1
        || count <= 0)
        return false;
    std::int32_t first = 0;
    if (SelectRowBound(QStringLiteral("SELECT ID FROM %1 WHERE Name = ? ORDER BY ID;").arg(table), {srv::Text(name)},
                       {srv::IntCol(first)})
        != 1)
        return false;
    id = first;
    return true;
}

// Gives all pictures Type 1 and SubType 0, so their earlier types are lost. An empty library
// returns false, which therefore does not have to mean a failed statement.
bool DB_MsSql_2008::RetypeAllImages()
{
    int count = 0;
    if (!CountImages(QString(), count) || count <= 0)
        return false;
    return Execute(QStringLiteral("UPDATE %1 SET Type = %2, SubType = %3;").arg(GetQualifiedTableName(kImages)).arg(1).arg(0));
}
