/*
 * Lets the library write a script, an item image, a project info and two references, then has a
 * Python program decode them and compares its JSON answer with what was put in. An error shared by
 * the library's writers and readers would cancel out in a round trip, but shows here. The items
 * stay in a vector in the order of their types, so the item of a type is found at type - 1 in both
 * the vector and the decoded array. Files are closed before the Python program opens them.
 */
#include "PythonReader.h"

#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/ProjectFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k6200;

namespace {

// The kind tells the program which format to expect: script, image, info or ref.
QJsonObject Decode(const QString& kind, const QString& path)
{
    return RunReader({QStringLiteral("decode"), kind, path});
}

// An ASSERT macro returns only from this helper, and the test goes on after a failure. Missing
// keys then read as 0 or empty text and cause further failures; the first message is the one that
// counts.
void ExpectDecoded(const QJsonObject& o)
{
    ASSERT_FALSE(o.contains(QStringLiteral("error"))) << o.value(QStringLiteral("error")).toString().toStdString();
}

} // namespace

// What our writers produce, decoded by a reader written from the byte layouts alone.
TEST(AnalyserIndependentReader, DecodesOurScriptImageInfoAndReferences)
{
    QTemporaryDir dir;
    std::vector<MeasItem> items;
    // Covers types 1 to 25, which get the item numbers 101 to 125 and so cannot be mixed up with
    // their index or type.
    for (uint32_t type = 1; type <= 25; ++type) {
        MeasItem item;
        item.SetItemNumber(100 + type);
        item.SetCodePage(1252);
        item.InitLevel(3);
        MeasParams p;
        p.SetType(type);
        // The pointer is null for a type without a channel. Type 7 gets channel 3 and type 8
        // channel 0, so neighbouring types differ.
        if (uint8_t* ch = p.GetChannelPtr())
            *ch = uint8_t(type % 4);
        if (uint8_t* av = p.GetAveragesPtr())
            *av = uint8_t(type);
        p.SetUnit(UnitDesc(UR_Volt, UP_Milli));
        // The parameters must be in the item before MakeName runs, because the name is built from
        // them, for example from channel and unit.
        item.SetParams(p);
        item.SetName(QString::fromLatin1(item.MakeName()));
        items.push_back(item);
    }
    MeasItem place;
    place.SetItemNumber(99);
    place.InitLevel(2);
    MeasPlace mp = place.GetPlace();
    mp.SetComponentText(2, QStringLiteral("axial"));
    // The text was changed in the local object and reaches the item with this call.
    place.SetPlace(mp);
    place.SetExtensionFlag(1);
    place.Entries.resize(4);
    items.push_back(place);
    {
        StreamFile script;
        ASSERT_TRUE(script.OpenWrite(dir.filePath(QStringLiteral("script"))));
        // Writing an item does not produce the start of the script, so the test supplies it: a
        // little-endian 5 and four zero bytes.
        const uint8_t head[8] = {5, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_TRUE(script.Write(head, 8));
        for (MeasItem& item : items)
            ASSERT_TRUE(item.Write(script));
    }
    const QJsonObject script = Decode(QStringLiteral("script"), dir.filePath(QStringLiteral("script")));
    ExpectDecoded(script);
    const QJsonArray decoded = script.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(decoded.size(), 26);
    for (uint32_t type = 1; type <= 25; ++type) {
        const QJsonObject o = decoded[int(type - 1)].toObject();
        const MeasItem& item = items[type - 1];
        EXPECT_EQ(o.value(QStringLiteral("size")).toInt(), int(item.StoredSize())) << type;
        EXPECT_EQ(o.value(QStringLiteral("number")).toInt(), int(100 + type));
        // The name is compared as hex digits of its stored bytes, which leaves text decoding out
        // of the check.
        EXPECT_EQ(o.value(QStringLiteral("name")).toString(), QString::fromLatin1(item.GetNameBytes().toHex()));
        const QJsonObject params =
            o.value(QStringLiteral("setup")).toObject().value(QStringLiteral("params")).toObject();
        EXPECT_EQ(params.value(QStringLiteral("type")).toInt(), int(type));
        EXPECT_EQ(params.value(QStringLiteral("size")).toInt(), 12 + GetParamLayout(type)->size) << type;
        MeasParams p = item.GetParams();
        // Uses the same condition as the loop that filled the items, since a type without this
        // field has nothing to compare. The checks for averages and unit work alike.
        if (p.GetChannelPtr()) {
            EXPECT_EQ(params.value(QStringLiteral("ch")).toInt(), int(type % 4)) << type;
        }
        if (p.GetAveragesPtr()) {
            EXPECT_EQ(params.value(QStringLiteral("avg")).toInt(), int(type)) << type;
        }
        if (p.UnitOffset() >= 0) {
            EXPECT_EQ(params.value(QStringLiteral("unit")).toObject().value(QStringLiteral("row")).toInt(), UR_Volt)
                << type;
        }
    }
    const QJsonObject last = decoded[25].toObject();
    EXPECT_EQ(last.value(QStringLiteral("level_size")).toInt(), 877 + 10);
    EXPECT_EQ(last.value(QStringLiteral("entries")).toInt(), 4);
    const QJsonObject pl = last.value(QStringLiteral("place")).toObject();
    EXPECT_EQ(pl.value(QStringLiteral("texts")).toArray()[2].toString(), QStringLiteral("axial"));
    const QJsonObject channel1 = pl.value(QStringLiteral("sensors")).toArray()[0].toObject();
    // Nothing above sets a sensor, so these checks cover the values that a place item has from the
    // start.
    EXPECT_EQ(channel1.value(QStringLiteral("powered")).toInt(), 1);
    EXPECT_EQ(channel1.value(QStringLiteral("k")).toDouble(), 100.0);
    EXPECT_EQ(pl.value(QStringLiteral("sensors")).toArray()[3].toObject().value(QStringLiteral("last")).toInt(), 255);

    // The image of the spectrum definition.
    QFile image(dir.filePath(QStringLiteral("image")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    // A copy, so that the extension and its entries do not change the item in the vector, whose
    // parameters are used again below.
    MeasItem spectrum = items[Spectrum - 1];
    spectrum.SetExtensionFlag(1);
    spectrum.Entries.resize(2);
    image.write(spectrum.ToImage());
    // Closing writes out what QFile still buffers; without it the program could find an incomplete
    // image.
    image.close();
    const QJsonObject img = Decode(QStringLiteral("image"), image.fileName());
    ExpectDecoded(img);
    EXPECT_EQ(img.value(QStringLiteral("size")).toInt(), 1504);
    // Spectrum is type 4, so its number is 100 + 4 and its channel 4 % 4 = 0.
    EXPECT_EQ(img.value(QStringLiteral("number")).toInt(), 104);
    EXPECT_EQ(img.value(QStringLiteral("type")).toInt(), 4);
    EXPECT_EQ(img.value(QStringLiteral("ch")).toInt(), 0);
    EXPECT_EQ(img.value(QStringLiteral("cp")).toInt(), 1252);
    EXPECT_TRUE(img.value(QStringLiteral("list_zero")).toBool());
    EXPECT_EQ(img.value(QStringLiteral("values_size")).toInt(), 36);

    // Info and reference files.
    {
        StreamFile info;
        ASSERT_TRUE(info.OpenWrite(dir.filePath(QStringLiteral("info"))));
        ProjectInfo record;
        // The times in these files are small on purpose of the comparison: toInt returns 0 for a
        // number that does not fit into an int, as present-day tick counts would not.
        record.SetU64(9, 1234567);
        ASSERT_TRUE(WriteProjectInfo(info, record));
        StreamFile ref;
        ASSERT_TRUE(ref.OpenWrite(dir.filePath(QStringLiteral("Ref_00002.bin"))));
        MeasParams spectrumParams = items[Spectrum - 1].GetParams();
        // The value count is one more than this number, so 3 goes with the four values written
        // next; the writer refuses a list that is too short.
        spectrumParams.SetP32(13, 3);
        ASSERT_TRUE(WriteReferenceSpectrum(ref, {1, 2, 3, 4}, TicksToFileTime(55), 12.0, &spectrumParams));
        StreamFile value;
        ASSERT_TRUE(value.OpenWrite(dir.filePath(QStringLiteral("Ref_00001.bin"))));
        MeasParams stat = items[Stat - 1].GetParams();
        ASSERT_TRUE(WriteReferenceValue(value, TicksToFileTime(66), 0, -2.5, &stat));
    }
    const QJsonObject info = Decode(QStringLiteral("info"), dir.filePath(QStringLiteral("info")));
    ExpectDecoded(info);
    EXPECT_EQ(info.value(QStringLiteral("time")).toInt(), 1234567);
    EXPECT_TRUE(info.value(QStringLiteral("end")).toBool());
    const QJsonObject ref = Decode(QStringLiteral("ref"), dir.filePath(QStringLiteral("Ref_00002.bin")));
    ExpectDecoded(ref);
    const QJsonObject head = ref.value(QStringLiteral("header")).toObject();
    EXPECT_EQ(head.value(QStringLiteral("count")).toInt(), 4);
    EXPECT_EQ(head.value(QStringLiteral("time")).toInt(), 55);
    // The writer is given one time and stores it in both time fields of the header.
    EXPECT_EQ(head.value(QStringLiteral("time2")).toInt(), 55);
    EXPECT_EQ(head.value(QStringLiteral("speed")).toDouble(), 12.0);
    EXPECT_EQ(ref.value(QStringLiteral("values")).toArray().size(), 4);
    EXPECT_EQ(ref.value(QStringLiteral("values")).toArray()[3].toDouble(), 4.0);
    const QJsonObject value = Decode(QStringLiteral("ref"), dir.filePath(QStringLiteral("Ref_00001.bin")));
    ExpectDecoded(value);
    EXPECT_EQ(value.value(QStringLiteral("values")).toArray()[0].toDouble(), -2.5);
    EXPECT_EQ(value.value(QStringLiteral("params")).toObject().value(QStringLiteral("type")).toInt(), 1);
}
