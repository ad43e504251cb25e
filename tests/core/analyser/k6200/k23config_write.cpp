#include "PythonReader.h"

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/K23CellConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace k6200;

namespace {

constexpr uint32_t kBlock = 20 * 1024 * 1024;

struct Written
{
    int code = -1;
    std::vector<uint8_t> bytes;
};

Written WriteConfig(K23CellConfig& config, uint32_t capacity = 1 << 20)
{
    Written w;
    std::vector<uint8_t> block(capacity);
    StreamMem mem(block.data(), capacity);
    w.code = config.Write(mem);
    block.resize(size_t(mem.Tell()));
    w.bytes = std::move(block);
    return w;
}

MeasItem SpectrumItem(uint32_t number)
{
    MeasItem item;
    item.SetItemNumber(number);
    item.InitLevel(3);
    MeasParams p;
    p.SetType(Spectrum);
    item.SetParams(p);
    return item;
}

} // namespace

TEST(AnalyserK23Config, EmptyConfigurationAndCounts)
{
    K23CellConfig empty;
    Written w = WriteConfig(empty);
    ASSERT_EQ(w.code, 0);
    EXPECT_EQ(w.bytes.size(), 4u + 280 + 3 * 4);
    EXPECT_EQ(empty.StoredSize(), 4u + 280 + 3 * 4);
    EXPECT_EQ(GetU32(w.bytes.data()), 1u);
    EXPECT_EQ(GetU32(w.bytes.data() + 4), 292u);
    EXPECT_EQ(GetI32(w.bytes.data() + 56 + 4), -1); // the options' first word
    // The options' byte count is 200 whatever memory holds.
    empty.Options.ByteCount = 7;
    w = WriteConfig(empty);
    EXPECT_EQ(GetU32(w.bytes.data() + 56 + 4 + 4 + 4 + 1 + 4 + 1 + 1), 200u);

    for (uint32_t entries : {0u, 1u, 5u}) {
        K23CellConfig config;
        ASSERT_TRUE(config.AllocateArrays(entries));
        EXPECT_EQ(config.PointBlockCount, 4u) << entries;
        w = WriteConfig(config);
        ASSERT_EQ(w.code, 0) << entries;
        EXPECT_EQ(w.bytes.size(), config.StoredSize()) << entries;
        EXPECT_EQ(GetU32(w.bytes.data() + 8), 4u);
        EXPECT_EQ(GetU32(w.bytes.data() + 12), entries);
        // Point blocks of zeros: 570 + four components without text, 4 x 86.
        const uint8_t* block = w.bytes.data() + 296;
        EXPECT_EQ(GetU32(block), 570u + 4 * 86) << entries;
        // A zeroed sensor row: not the default measuring point's powered 100-per-g sensor.
        const uint8_t* sensor = block + 4 + 8;
        EXPECT_EQ(GetU32(sensor), 54u);
        EXPECT_EQ(sensor[8], 0) << entries;
        EXPECT_EQ(GetF32(sensor + 9), 0.0f) << entries;
    }
    K23CellConfig tooMany;
    EXPECT_FALSE(tooMany.AllocateArrays(K23CellConfig::kMaxEntries));
    EXPECT_TRUE(tooMany.AllocateArrays(3));
    tooMany.EntryCount = 4; // more than allocated: refused, nothing read past the array
    EXPECT_EQ(WriteConfig(tooMany).code, ErrWrite);
}

TEST(AnalyserK23Config, TablesAndExtendedDefinitions)
{
    K23CellConfig config;
    for (uint32_t i = 0; i < 16; ++i) {
        K23RelayEntry relay;
        relay.Index = i;
        K23LoopEntry loop;
        loop.Index = i;
        config.Relays.push_back(relay);
        config.Loops.push_back(loop);
    }
    config.Relays[3].Text = QStringLiteral("relay 3");
    config.Loops[5].Text = QStringLiteral("4-20");
    K23DefEntry def;
    def.Item = SpectrumItem(1);
    def.Tail.Text = QStringLiteral("tail");
    config.Definitions.push_back(def);
    config.Text = QStringLiteral("unit");
    const Written plain = WriteConfig(config);
    ASSERT_EQ(plain.code, 0);
    // The same definition with the extension of two entries grows by 44 + 13 x 2 bytes.
    config.Definitions[0].Item.SetExtensionFlag(1);
    config.Definitions[0].Item.Entries.resize(2);
    ASSERT_TRUE(config.AllocateArrays(2));
    config.Entries[1].Item = SpectrumItem(9);
    const Written extended = WriteConfig(config);
    ASSERT_EQ(extended.code, 0);
    // What the unit's set-up image is sized by.
    EXPECT_EQ(extended.bytes.size(), config.StoredSize());
    // A block of exactly that size takes the whole image.
    EXPECT_EQ(WriteConfig(config, config.StoredSize()).bytes, extended.bytes);
    EXPECT_NE(WriteConfig(config, config.StoredSize() - 1).code, 0);
    EXPECT_EQ(GetU32(extended.bytes.data() + 4), GetU32(plain.bytes.data() + 4) + 44 + 26);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("k23.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(extended.bytes.data()), qint64(extended.bytes.size()));
    file.close();
    const QJsonObject decoded = RunReader({QStringLiteral("decode"), QStringLiteral("k23"), file.fileName()});
    ASSERT_FALSE(decoded.contains(QStringLiteral("error")))
        << decoded.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_TRUE(decoded.value(QStringLiteral("end")).toBool());
    EXPECT_EQ(decoded.value(QStringLiteral("header_size")).toInt(), int(GetU32(extended.bytes.data() + 4)));
    EXPECT_EQ(decoded.value(QStringLiteral("byte_count")).toInt(), 200);
    const QJsonArray relays = decoded.value(QStringLiteral("relays")).toArray();
    ASSERT_EQ(relays.size(), 16);
    EXPECT_EQ(relays[3].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("relay 3"));
    EXPECT_EQ(relays[3].toObject().value(QStringLiteral("size")).toInt(), 29 + 14);
    const QJsonArray loops = decoded.value(QStringLiteral("loops")).toArray();
    ASSERT_EQ(loops.size(), 16);
    EXPECT_EQ(loops[15].toObject().value(QStringLiteral("index")).toInt(), 15);
    EXPECT_EQ(loops[0].toObject().value(QStringLiteral("values")).toArray()[4].toDouble(), 3.5);
    const QJsonObject defEntry = decoded.value(QStringLiteral("defs")).toArray()[0].toObject();
    EXPECT_EQ(defEntry.value(QStringLiteral("item")).toObject().value(QStringLiteral("entries")).toInt(), 2);
    EXPECT_EQ(defEntry.value(QStringLiteral("tail")).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("tail"));
    EXPECT_EQ(decoded.value(QStringLiteral("point_blocks")).toArray().size(), 4);
    EXPECT_TRUE(decoded.value(QStringLiteral("point_blocks")).toArray()[2].toObject().value(QStringLiteral("zero")).toBool());
    const QJsonArray meas = decoded.value(QStringLiteral("meas")).toArray();
    ASSERT_EQ(meas.size(), 2);
    EXPECT_EQ(meas[1].toObject().value(QStringLiteral("number")).toInt(), 9);
    EXPECT_EQ(meas[0].toObject().value(QStringLiteral("level")).toInt(), 0); // a default entry
}

TEST(AnalyserK23Config, TwentyMebibyteBlockOverflows)
{
    K23CellConfig config;
    config.Text = QString(11 * 1024 * 1024, QChar(u'x')); // 22 MiB of text
    std::vector<uint8_t> block(kBlock);
    StreamMem mem(block.data(), kBlock);
    EXPECT_EQ(config.Write(mem), ErrEndOfData);
    EXPECT_EQ(mem.Tell(), int64_t(kBlock));
}
