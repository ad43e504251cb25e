// The catalogue tables, sensors, bearings and pictures through the SQLite back
// end and the MySQL back end on a real server, compared.
#include "core/db_server/SharedSuite.h"

namespace {

using namespace sharedsuite;

// Each step holds a label, the expected text and a lambda that returns its results joined by
// single spaces. The position of a differing field therefore tells which check failed, and a value
// added to the returned list needs a matching field in the expected text.
TEST_F(SharedSuite, SubTypesRoutesStatesBandsSeveritiesTemplates)
{
    const std::vector<Step> steps = {
        {"sub types", "1 0 1 1 2 Spectrum 'a':7|Time:9 1 1",
         [](PlantDb& p, Shared&) {
             // Reading a table without rows counts as success: the expected text starts with 1 for
             // the read and 0 for the size. The image reads further down answer 0 in the same
             // situation, so a caller can't treat the two families alike.
             const bool empty = p.db->ReadSubTypes();
             const std::size_t before = p.db->SubTypes.size();
             MeasConditionsBlock a{}, b{};
             a[0] = 7;
             b[0] = 9;
             // An ID of -1 marks a row that is not stored yet. The save has to write the new ID
             // back, because idB goes into a second save that is meant to change the existing row,
             // and idA into the delete. The quotes in the name check that text reaches the SQL
             // properly escaped.
             int idA = -1, idB = -1;
             const bool saved = p.db->SaveSubTypeRow(idA, QStringLiteral("Spectrum 'a'"), a)
                                && p.db->SaveSubTypeRow(idB, QStringLiteral("Time"), b);
             const bool read = p.db->ReadSubTypes();
             QStringList names;
             for (const SubTypeRec& r : p.db->SubTypes)
                 names << QStringLiteral("%1:%2").arg(r.Name).arg(r.Data[0]);
             // Sorting takes row order out of the comparison, so this step makes no demand on the
             // order in which sub types are read.
             names.sort();
             const bool updated = p.db->SaveSubTypeRow(idB, QStringLiteral("Time"), a);
             // Deleting an ID that has no row still returns true, here with 999999. The return
             // value tells that the statement went through, not that a row was removed.
             const bool deleted = p.db->DeleteSubTypeRow(idA) && p.db->DeleteSubTypeRow(999999);
             return QStringList{B(empty), QString::number(before), B(saved), B(read),
                                QString::number(p.db->SubTypes.size()), names.join(QLatin1Char('|')), B(updated),
                                B(deleted)}
                 .join(QLatin1Char(' '));
         }},
        {"routes with their cell lists", "1 1 2 Route 1:3:11,12,13|Route 2:0: 1",
         [](PlantDb& p, Shared&) {
             RouteRow a;
             a.ID = -1;
             a.Name = QStringLiteral("Route 1");
             a.Guid = QStringLiteral("{g1}");
             a.CellCount = 3;
             a.CellList = {11, 12, 13};
             // The second route leaves its count and list at their defaults. It must come back as
             // "Route 2:0:" with nothing after the last colon, which covers the empty list next to
             // the filled one, 11,12,13.
             RouteRow b;
             b.ID = -1;
             b.Name = QStringLiteral("Route 2");
             const bool saved = p.db->SaveRouteRow(a) && p.db->SaveRouteRow(b);
             // ReadRoutes allocates the array and hands it to the caller, who frees it with
             // delete[]. The texts in out are built before that, and count is a plain number that
             // stays valid afterwards.
             RouteRow* rows = nullptr;
             unsigned count = 0;
             const bool read = p.db->ReadRoutes(rows, count);
             QStringList out;
             for (unsigned i = 0; i < count; ++i) {
                 QStringList ids;
                 for (int id : rows[i].CellList)
                     ids << QString::number(id);
                 out << QStringLiteral("%1:%2:%3").arg(rows[i].Name).arg(rows[i].CellCount).arg(ids.join(QLatin1Char(',')));
             }
             delete[] rows;
             out.sort();
             // DeleteRouteRow takes a CRoute and not a RouteRow, so a temporary one is built from
             // row a once the save has been made.
             CRoute route(p.db.get(), a);
             const bool deleted = p.db->DeleteRouteRow(&route);
             return QStringList{B(saved), B(read), QString::number(count), out.join(QLatin1Char('|')), B(deleted)}
                 .join(QLatin1Char(' '));
         }},
        {"cell states", "1 2 1 Low:0:1 0 0 1 1",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["cell"] = p.AddCell(1, QStringLiteral("Cell"));
             // Here 0 stands for a state that is not stored yet, where sub types and routes use
             // -1. The save fills in low, which the single read below depends on.
             int low = 0, high = 0;
             const bool saved = p.db->SaveCellState(cell, low, QStringLiteral("Low"), 0, 1)
                                && p.db->SaveCellState(cell, high, QStringLiteral("High 'x'"), 1, 5);
             p.db->ReadCellStates();
             const std::size_t all = p.db->CellStates.size();
             const bool one = p.db->ReadCellState(low);
             // The fields are copied into text at once, since the later read of a missing ID works
             // on the same CurrentCellState and might change it.
             const QString current = QStringLiteral("%1:%2:%3").arg(p.db->CurrentCellState.Name,
                                                                     N(p.db->CurrentCellState.ValMin),
                                                                     N(p.db->CurrentCellState.ValMax));
             // Reading a single state empties the CellStates list: it holds 2 entries before and 0
             // after. Code that walks the list must not call ReadCellState in between. An unknown
             // ID makes this read return false, unlike the delete of a missing sub type.
             const std::size_t afterOne = p.db->CellStates.size();
             const bool missing = p.db->ReadCellState(999999);
             const bool deleted = p.db->DeleteCellStates(cell);
             p.db->ReadCellStates();
             return QStringList{B(saved), QString::number(all), B(one), current, QString::number(afterOne), B(missing),
                                B(deleted), B(p.db->CellStates.empty())}
                 .join(QLatin1Char(' '));
         }},
        {"old band rows of a branch and of a cell", "1 2 1 1 1 0 1",
         [](PlantDb& p, Shared& r) {
             // The three rows share one CellId and differ in IsBranch, so the flag alone separates
             // the bands of a branch from those of a cell. They are inserted with raw SQL, and the
             // single arg fills every %1 in the statement.
             const int id = p.machine->ID;
             p.raw(QStringLiteral("INSERT INTO Tbl_CellBands(CellId, Name, EvalType, FMin, FMax, UnitType, IsBranch) "
                                  "VALUES(%1, 'b1', 1, 10, 20, 1, 1), (%1, 'b2', 1, 30, 40, 1, 1), (%1, 'c1', 2, 1, 2, 1, 0);")
                        .arg(id));
             std::vector<CellBandRec> branchRows, cellRows;
             const bool ok = p.db->ReadCellBands(id, 1, branchRows);
             p.db->ReadCellBands(id, 0, cellRows);
             // Deleting through the branch must remove its two rows and leave the row with
             // IsBranch 0, although that one has the same CellId. The expected counts afterwards
             // are 0 and 1.
             const bool deleted = p.db->DeleteCellBands(p.machine);
             std::vector<CellBandRec> left, other;
             p.db->ReadCellBands(id, 1, left);
             p.db->ReadCellBands(id, 0, other);
             (void)r;
             // The FMax check accepts either row order: if the first row is b1 the formula gives
             // 20 + 20 * 0 = 20, if it is b2 it gives 20 + 20 * 1 = 40. The size is tested first,
             // so an empty vector is never indexed.
             return QStringList{B(ok), QString::number(branchRows.size()), QString::number(cellRows.size()),
                                B(branchRows.size() == 2 && branchRows[0].FMax == 20 + 20 * (branchRows[0].Name == "b2")),
                                B(deleted), QString::number(left.size()), QString::number(other.size())}
                 .join(QLatin1Char(' '));
         }},
        {"severities in their order", "1 1 Low:1|Mid 'q':3|High:5 1 1",
         [](PlantDb& p, Shared&) {
             // The levels are saved as 5, 1, 3 and must be read back as 1, 3, 5. The output is
             // deliberately left unsorted, because the order delivered by ReadSeverities is what
             // this step checks.
             std::vector<SeverityRec> levels(3);
             levels[0].Name = QStringLiteral("High");
             levels[0].Severity = 5;
             levels[1].Name = QStringLiteral("Low");
             levels[1].Severity = 1;
             levels[2].Name = QStringLiteral("Mid 'q'");
             levels[2].Severity = 3;
             const bool saved = p.db->SaveSeverities(levels);
             const bool read = p.db->ReadSeverities();
             QStringList out;
             for (const SeverityRec& s : p.db->Severities)
                 out << QStringLiteral("%1:%2").arg(s.Name).arg(s.Severity);
             // The first save has to put the IDs into levels. The second save then meets rows that
             // already exist, and the delete below takes its ID from the same vector.
             levels[0].Color = 255;
             const bool updated = p.db->SaveSeverities(levels);
             const bool gone = p.db->DeleteSeverityRow(levels[1].ID);
             return QStringList{B(saved), B(read), out.join(QLatin1Char('|')), B(updated), B(gone)}.join(QLatin1Char(' '));
         }},
        {"page templates", "1 1 1 Layout 'a' 1 same 1 0",
         [](PlantDb& p, Shared&) {
             auto* tab = new Protocol;
             tab->Name = QStringLiteral("Layout 'a'");
             tab->Tabs.AddNew()->Name = QStringLiteral("pages");
             const bool saved = p.db->SaveTabTemplateRow(tab);
             // Text and ID are taken after the save, when the ID is assigned, and before tab is
             // deleted. The comparison with the template read back then needs no live original.
             const QString text = tab->ToText();
             const int id = tab->ID;
             delete tab;
             const bool read = p.db->ReadTabTemplates();
             const std::size_t n = p.db->TabTemplates.size();
             // The pointer still belongs to the TabTemplates entry, so it isn't deleted here and
             // is not used again after the list is reloaded. With any count other than 1 it stays
             // null, and the checks below yield 0 or "differs" instead of a crash.
             Protocol* back = n == 1 ? p.db->TabTemplates[0].Get() : nullptr;
             const QString name = back ? back->Name : QString();
             const bool sameId = back && back->ID == id;
             const bool same = back && back->ToText() == text;
             const bool deleted = back && p.db->DeleteTabTemplateRow(back);
             p.db->ReadTabTemplates();
             return QStringList{B(saved), B(read), QString::number(n), name, B(sameId), same ? "same" : "differs",
                                B(deleted), QString::number(p.db->TabTemplates.size())}
                 .join(QLatin1Char(' '));
         }},
    };
    RunOnBoth(steps, 1);
}

// These steps build on each other and must keep their order: the first stores the sensor ID, the
// second creates the branch and mounts that sensor, the third deletes the sensor, and the last
// fits bearings to the same branch.
TEST_F(SharedSuite, SensorsBearingsAndPlacements)
{
    const std::vector<Step> steps = {
        {"the sensor library by id", "1 2 ICP 'a':100|Probe:7.5 1 1",
         [](PlantDb& p, Shared& r) {
             SensorRec a;
             a.Name = QStringLiteral("ICP 'a'");
             SensorRec b;
             b.Name = QStringLiteral("Probe");
             b.K = 7.5;
             b.Unit = UnitDesc(UR_G, UP_Milli);
             const bool saved = p.db->SaveSensorRow(a) && p.db->SaveSensorRow(b);
             r.ids["sensor"] = a.ID;
             const bool read = p.db->ReadSensors();
             QStringList out;
             for (const SensorRec& s : p.db->SensorCache)
                 out << QStringLiteral("%1:%2").arg(s.Name, N(s.K));
             // Index 1 has to be Probe, which was saved second, so the cache order matters here. K
             // of the first sensor is never set, and the expected 100 is the default of SensorRec
             // surviving the round trip.
             const bool units = p.db->SensorCache.size() == 2 && p.db->SensorCache[1].Unit.ToBytes() == b.Unit.ToBytes();
             b.K = 8;
             const bool updated = p.db->SaveSensorRow(b);
             return QStringList{B(read), QString::number(p.db->SensorCache.size()), out.join(QLatin1Char('|')),
                                B(saved && units), B(updated)}
                 .join(QLatin1Char(' '));
         }},
        {"a new branch gets six placements; updates skip an undefined one", "1 6 1:0:|2:0:|3:1:|4:0:|5:1:|6:2: 1 x 1 x 2.5",
         [](PlantDb& p, Shared& r) {
             CBranch* branch = p.AddBranch(p.machine, QStringLiteral("Point"));
             r.branch = branch;
             TreeSensorSet read;
             const bool stored = p.db->ReadTreeSensors(branch, read);
             QStringList out;
             int withIds = 0;
             // Positions count from 1 to 6. Nothing in this step saved them beforehand: adding the
             // branch is enough for six rows with IDs, with channels 0, 0, 1, 0, 1, 2 and empty
             // Pos texts.
             for (int k = 1; k <= 6; ++k) {
                 out << QStringLiteral("%1:%2:%3").arg(read.GetPos(k)->TreePos).arg(read.GetPos(k)->Channel).arg(read.GetPos(k)->Pos);
                 withIds += read.GetPos(k)->ID > 0;
             }
             TreeSensorSet edit;
             edit.Assign(read);
             edit.GetPos(1)->SensorId = r.ids["sensor"];
             // The library sensor has K 100, so 55 can come from nowhere but the placement's own
             // copy. The next step relies on this difference.
             edit.GetPos(1)->Sensor.K = 55;
             edit.GetPos(1)->Pos = QStringLiteral("x");
             const bool updated = p.db->SaveTreeSensors(branch, edit);
             p.db->ReadTreeSensors(branch, read);
             const QString first = read.GetPos(1)->Pos;
             // This ID makes SaveTreeSensors pass over the placement, so the text "ignored" must
             // not reach the database and position 1 still reads "x". Position 2 is changed in the
             // same call to show that the rest of the set is saved, with Angle 2.5.
             edit.GetPos(1)->SensorId = kSensorIdIgnore;
             edit.GetPos(1)->Pos = QStringLiteral("ignored");
             edit.GetPos(2)->Angle = 2.5;
             const bool again = p.db->SaveTreeSensors(branch, edit);
             p.db->ReadTreeSensors(branch, read);
             return QStringList{B(stored), QString::number(withIds), out.join(QLatin1Char('|')), B(updated), first,
                                B(again), read.GetPos(1)->Pos, N(read.GetPos(2)->Angle)}
                 .join(QLatin1Char(' '));
         }},
        {"a library sensor in use goes, its placements keep their copy", "1 0 55",
         [](PlantDb& p, Shared& r) {
             // Deleting the sensor resets SensorId in the placement to 0 but leaves its sensor
             // data, so K still reads 55 and not the library's 100.
             const bool ok = p.db->DeleteSensorRow(r.ids["sensor"]);
             TreeSensorSet read;
             p.db->ReadTreeSensors(r.branch, read);
             return B(ok) + QLatin1Char(' ') + QString::number(read.GetPos(1)->SensorId) + QLatin1Char(' ')
                    + N(read.GetPos(1)->Sensor.K);
         }},
        {"the bearing library", "1 0 1 2 6203:2.7182818279999998|6205:9 1 1",
         [](PlantDb& p, Shared&) {
             const bool empty = p.db->ReadBearings();
             // A successful read that finds no bearings leaves BearingCacheLoaded at 0, so the
             // flag can't be used to tell whether a read has taken place.
             const int loaded = p.db->BearingCacheLoaded;
             BearingRec a;
             a.Name = QStringLiteral("6205");
             a.NB = 9;
             BearingRec b;
             b.Name = QStringLiteral("6203");
             // The value needs the full precision of a double. It prints as 2.7182818279999998
             // with 17 significant digits, so a column or conversion that rounds would change the
             // text.
             b.NB = 2.718281828;
             p.db->SaveBearing(a);
             p.db->SaveBearing(b);
             const bool read = p.db->ReadBearings();
             QStringList out;
             for (const BearingRec& x : p.db->BearingCache)
                 out << QStringLiteral("%1:%2").arg(x.Name, N(x.NB));
             out.sort();
             const int missing = 999999;
             // A braced list is evaluated from left to right, so the cache size is taken before
             // the two deletes run. The missing ID again counts as a successful delete.
             return QStringList{B(empty), QString::number(loaded), B(read), QString::number(p.db->BearingCache.size()),
                                out.join(QLatin1Char('|')), B(p.db->DeleteBearing(&missing)), B(p.db->DeleteBearing(&a.ID))}
                 .join(QLatin1Char(' '));
         }},
        {"bearings of a branch by name", "1 1 1 2 A|B 1 1",
         [](PlantDb& p, Shared& r) {
             // The vector starts with one entry to show that reading replaces its contents: a
             // leftover would make the final size 3 instead of 2.
             std::vector<BearingRec> bearings(1);
             const bool none = p.db->ReadTreeBearings(r.branch, bearings);
             std::vector<BearingRec> fitted(2);
             // Saved as B, A and expected as A|B without sorting in the test, so the ordering by
             // name has to come from ReadTreeBearings.
             fitted[0].Name = QStringLiteral("B");
             fitted[1].Name = QStringLiteral("A");
             fitted[1].Fixed = 1;
             const bool saved = p.db->SaveTreeBearings(r.branch, fitted);
             const bool read = p.db->ReadTreeBearings(r.branch, bearings);
             QStringList names;
             for (const BearingRec& x : bearings)
                 names << x.Name;
             fitted[0].BPFO = 3.5;
             const bool updated = p.db->SaveTreeBearings(r.branch, fitted);
             const bool deleted = p.db->DeleteTreeBearing(r.branch, &fitted[0].ID);
             return QStringList{B(none), B(saved), B(read), QString::number(bearings.size()), names.join(QLatin1Char('|')),
                                B(updated), B(deleted)}
                 .join(QLatin1Char(' '));
         }},
    };
    RunOnBoth(steps, 1);
}

QImage Picture(QRgb color, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    // One corner pixel differs in colour and alpha, so a mirrored image or a lost alpha channel
    // fails the comparison, which a uniform fill would not reveal. Width and height must be at
    // least 1.
    image.setPixel(0, 0, qRgba(1, 2, 3, 200));
    return image;
}

// The steps share one image table and run in order: the pump picture stored in the second is
// looked up, retyped and finally deleted by later ones.
TEST_F(SharedSuite, Images)
{
    const std::vector<Step> steps = {
        {"reads of an empty library", "0 0 0 1",
         [](PlantDb& p, Shared&) {
             QImage* picture = nullptr;
             std::vector<tImage*> images;
             const bool data = p.db->ReadImageData(1, picture);
             const bool all = p.db->ReadImages(images);
             const bool first = p.db->ReadFirstImageOfType(2, picture);
             return QStringList{B(data), B(all), B(first), B(picture == nullptr)}.join(QLatin1Char(' '));
         }},
        {"a PNG round trip keeps every pixel", "1 1 1 Pump 'a':2:3:note same",
         [](PlantDb& p, Shared& r) {
             tImage image;
             image.Name = QStringLiteral("Pump 'a'");
             image.Type = 2;
             image.SubType = 3;
             image.Note = QStringLiteral("note");
             image.Picture = std::make_unique<QImage>(Picture(qRgb(200, 10, 10), 40, 30));
             const bool saved = p.db->SaveImage(image);
             r.ids["pump"] = image.ID;
             tImage back;
             const bool read = p.db->ReadImage(image.ID, back);
             QImage* picture = nullptr;
             const bool data = p.db->ReadImageData(image.ID, picture);
             // QImage's comparison also takes the pixel format into account, and a decoded PNG
             // need not come back as ARGB32. Both results are converted first so that pixels alone
             // decide.
             const bool same = back.Picture && picture
                               && back.Picture->convertToFormat(QImage::Format_ARGB32) == *image.Picture
                               && picture->convertToFormat(QImage::Format_ARGB32) == *image.Picture;
             delete picture;
             return QStringList{B(saved), B(read), B(data),
                                QStringLiteral("%1:%2:%3:%4").arg(back.Name).arg(back.Type).arg(back.SubType).arg(back.Note),
                                same ? "same" : "differs"}
                 .join(QLatin1Char(' '));
         }},
        {"a picture that does not encode is stored but never read as one", "1 0 0",
         [](PlantDb& p, Shared& r) {
             // Picture stays null, so there is nothing to encode. The row is stored all the same
             // and remains in the table, where the list step below must not show it, either among
             // all images or among those of type 2.
             tImage image;
             image.Name = QStringLiteral("Empty");
             image.Type = 2;
             const bool saved = p.db->SaveImage(image);
             r.ids["empty"] = image.ID;
             tImage back;
             QImage* picture = nullptr;
             const bool read = p.db->ReadImage(image.ID, back);
             const bool data = p.db->ReadImageData(image.ID, picture);
             delete picture;
             return QStringList{B(saved), B(read), B(data)}.join(QLatin1Char(' '));
         }},
        {"bytes that do not decode are a failed read", "1 1 0 null",
         [](PlantDb& p, Shared&) {
             // A valid image is saved first and its data then overwritten with raw SQL, since
             // SaveImage takes a picture and offers no way to store such bytes. The failed read
             // must leave the pointer null.
             tImage image;
             image.Name = QStringLiteral("Broken");
             image.Type = 2;
             image.Picture = std::make_unique<QImage>(Picture(qRgb(0, 120, 0), 8, 8));
             const bool saved = p.db->SaveImage(image);
             // Not a PNG: the bytes of a text.
             const bool broken = p.raw(QStringLiteral("UPDATE Tbl_Images SET ImgData = X'6E6F7420612070696374757265' "
                                                      "WHERE ID = %1;")
                                           .arg(image.ID));
             QImage* picture = nullptr;
             const bool data = p.db->ReadImageData(image.ID, picture);
             const QString left = picture ? QStringLiteral("picture") : QStringLiteral("null");
             delete picture;
             // The row is removed again so that the lists and look-ups in the next step don't meet
             // it.
             p.db->DeleteImage(image.ID);
             return QStringList{B(saved), B(broken), B(data), left}.join(QLatin1Char(' '));
         }},
        {"lists, first of a type, look-ups and retyping", "1 Icon|Icon|Pump 'a' 1 1 40 1 1 1 1 -1 0 1 1:0",
         [](PlantDb& p, Shared& r) {
             // Both icons share name, type and sub type, so the look-ups have two candidates. They
             // must settle on the one saved first, whose ID is kept here.
             int lowIcon = 0;
             for (int i = 0; i < 2; ++i) {
                 tImage icon;
                 icon.Name = QStringLiteral("Icon");
                 icon.Type = 1;
                 icon.SubType = 4;
                 icon.Picture = std::make_unique<QImage>(Picture(qRgb(0, 0, 200 + i), 16, 16));
                 p.db->SaveImage(icon);
                 if (i == 0)
                     lowIcon = icon.ID;
             }
             std::vector<tImage*> images;
             const bool all = p.db->ReadImages(images);
             QStringList names;
             for (tImage* image : images)
                 names << image->Name;
             // The caller owns the images in the list. qDeleteAll frees the objects but leaves
             // their pointers in the vector, hence the clear before it is filled again.
             qDeleteAll(images);
             images.clear();
             p.db->ReadImagesOfType(images, 2);
             const bool typeTwo = images.size() == 1 && images[0]->Name == QStringLiteral("Pump 'a'");
             const int size = images.empty() ? 0 : images[0]->Picture->width();
             tImage probe;
             probe.Name = QStringLiteral("Pump 'a'");
             probe.Type = 2;
             // Size and width are copied while the images still exist, because the list is freed
             // before the look-ups run.
             probe.DataSize = images.empty() ? 0 : images[0]->DataSize;
             qDeleteAll(images);
             QImage* first = nullptr;
             const bool firstOk = p.db->ReadFirstImageOfType(1, first);
             delete first;
             int found = 0, byName = 0, sub = 0, none = 0;
             const bool bySize = p.db->FindImageByNameAndSize(probe, found) && found == r.ids["pump"];
             const bool named = p.db->FindImageIdByName(QStringLiteral("Icon"), byName) && byName == lowIcon;
             const bool subOk = p.db->FindImageIdOfSubType(1, 4, sub) && sub == lowIcon;
             // The pump does have sub type 3, but its type is 2, so the search for type 1 must
             // find nothing: both values have to match.
             const bool noneOk = p.db->FindImageIdOfSubType(1, 3, none);
             probe.DataSize += 1;
             // The start value 7 shows that a failed look-up overwrites its output: with the size
             // off by one, the result is false and other becomes -1.
             int other = 7;
             const bool wrongSize = p.db->FindImageByNameAndSize(probe, other);
             // Retyping comes last because the look-ups above depend on the original types. It
             // turns the pump from 2:3 into 1:0.
             const bool retyped = p.db->RetypeAllImages();
             tImage back;
             p.db->ReadImage(r.ids["pump"], back);
             return QStringList{B(all), names.join(QLatin1Char('|')), B(typeTwo), B(firstOk), QString::number(size),
                                B(bySize), B(named), B(subOk), B(!noneOk), QString::number(other),
                                B(wrongSize), B(retyped), QStringLiteral("%1:%2").arg(back.Type).arg(back.SubType)}
                 .join(QLatin1Char(' '));
         }},
        {"deletes", "1 1 0",
         [](PlantDb& p, Shared& r) {
             // After the retyping the pump has type 1 as well, so it is deleted by ID first,
             // before the delete by type takes the icons. The final read then answers 0, as on the
             // empty library.
             const bool one = p.db->DeleteImage(r.ids["pump"]);
             const bool type = p.db->DeleteImagesOfType(1);
             std::vector<tImage*> images;
             const bool any = p.db->ReadImages(images);
             qDeleteAll(images);
             return QStringList{B(one), B(type), B(any)}.join(QLatin1Char(' '));
         }},
    };
    RunOnBoth(steps, 1);
}

} // namespace
