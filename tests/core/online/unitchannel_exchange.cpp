/*
 * Pins down the bytes and results of the two channels a client keeps to a unit: typed commands
 * with a status, and queue frames that fetch and clear data blocks. Each exchange test starts a
 * UnitSim with switches that set its replies, statuses or faults, runs a client against it, then
 * reads the simulator's log to see what really arrived. Failures are checked twice over, once for
 * the result the caller gets and once for whether the connection survives and the next exchange
 * works. Checksum and frame layout are also tested on their own, without a unit.
 */
#include "UnitSim.h"

#include "analyser/k6200/MeasItem.h"
#include "model/dbinterface/MeasBlob.h"
#include "online/K2300Client.h"
#include "online/K23Meas.h"
#include "online/UnitCrc32.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <functional>
#include <thread>

namespace {

QByteArray Hex(const QByteArray& bytes) { return bytes.toHex(); }

TEST(UnitCrc32, CheckValuesOfBothVariants)
{
    const QByteArray digits("123456789");
    // 0xCBF43926 is the well-known check value of the common CRC-32 for these nine digits.
    EXPECT_EQ(ComputeUnitCrc32(digits.constData(), digits.size()), 0xCBF43926u);
    EXPECT_EQ(ComputeUnitCrc32("abc", 3), 0x352441C2u);
    // The other function gives a different value for the same three bytes, so the two can't be
    // swapped for one another.
    EXPECT_EQ(ComputeCrc32("abc", 3), 0xCADBBEC2u);
    // A null pointer yields 0 even with a non-zero length, the same as empty data; nothing is read
    // through it.
    EXPECT_EQ(ComputeUnitCrc32(nullptr, 5), 0u);
    EXPECT_EQ(ComputeUnitCrc32("", 0), 0u);
    // The eight-byte steps agree with the byte steps on every alignment and tail.
    QByteArray data(1000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 37 + 11);
    // The lengths lie just below, on and above multiples of eight, so the runs have no full step,
    // exact steps, or a tail; the odd starts make the data unaligned.
    for (int start : {0, 1, 3, 7})
        for (int len : {1, 7, 8, 9, 15, 16, 17, 63, 500}) {
            // Plain bit-by-bit reference: start with all ones, shift right, and apply the
            // polynomial when the bit shifted out was 1. The term 0u - (c & 1) is all ones or zero
            // and so acts as the mask. The final inversion is done in the comparison.
            uint32_t c = 0xFFFFFFFFu;
            for (int i = start; i < start + len; ++i) {
                c ^= uint8_t(data[i]);
                for (int k = 0; k < 8; ++k)
                    c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            }
            EXPECT_EQ(ComputeUnitCrc32(data.constData() + start, len), ~c) << start << "," << len;
        }
}

// One command with the exact request it must produce. The operation returns the client's own
// result, so a case can also check the data it received, as the download does.
struct TypedCase
{
    const char* label;
    int command;
    std::function<bool(CK2300_Client&)> op;
    QByteArray dataHex;       // request data as the unit sees them
    QStringList extra;        // further stand-in switches
    bool okWithStatus1;       // the result when the unit answers status 1
};

// The name is copied without its terminator into a zero-filled field of 1024 bytes, so the padding
// ends the text. The name has to be shorter than the field.
QByteArray NameField(const char* name)
{
    QByteArray f(1024, '\0');
    memcpy(f.data(), name, strlen(name));
    return f;
}

TEST(UnitCommandChannel, TypedCommandsSendTheirBytesAndNeedStatusZero)
{
    // Each value travels as two bytes, low byte first: 2026 is 0x07EA and becomes "ea07", 500 is
    // 0x01F4 and becomes "f401". Eight values make 16 bytes.
    const std::array<uint16_t, 8> clock{2026, 12, 6, 19, 7, 30, 15, 500};
    const QList<TypedCase> cases = {
        {"greeting", 0, [](CK2300_Client& c) { return c.Greet(); }, "", {}, false},
        {"restart", 1, [](CK2300_Client& c) { return c.Restart(); }, "", {}, false},
        {"shutdown", 2, [](CK2300_Client& c) { return c.Shutdown(); }, "", {}, false},
        {"upload", 3, [](CK2300_Client& c) { return c.UploadBuffer("a.txt", "xyz"); },
         Hex(NameField("a.txt") + "xyz"), {}, false},
        {"download", 4, [](CK2300_Client& c) { QByteArray d; return c.DownloadFile("b.cfg", d) && d == "ABC"; },
         Hex(NameField("b.cfg")), {"--reply", "4=414243"}, false},
        {"config", 6, [](CK2300_Client& c) { return c.SendCellConfig(QByteArray("\x01\x02", 2)); }, "0102", {}, false},
        {"start", 9, [](CK2300_Client& c) { return c.StartMeasEngine(); }, "", {}, false},
        {"stop", 10, [](CK2300_Client& c) { return c.StopMeasEngine(); }, "", {}, false},
        {"clock", 11, [&](CK2300_Client& c) { return c.SetClock(clock); },
         "ea070c000600130007001e000f00f401", {}, false},
        {"status word", 16, [](CK2300_Client& c) { uint32_t v = 0; return c.ReadStatusWord(v); }, "", {}, false},
        {"definitions", 17, [](CK2300_Client& c) { K23MeasMap m; return c.ReadDefinitions(m); }, "", {}, true},
        {"regulators", 24, [](CK2300_Client& c) { return c.ResetRegulators(); }, "", {}, false},
        {"delete", 25, [](CK2300_Client& c) { return c.DeleteFile("C:\\a"); }, "43003a005c006100", {}, false},
        {"exists", 26, [](CK2300_Client& c) { return c.FileExists("C:\\a"); }, "43003a005c006100", {}, false},
    };
    for (const TypedCase& tc : cases) {
        // Each command runs once with status 0 and once with status 1, each time on its own
        // simulator, so the log must hold exactly one line.
        for (int status : {0, 1}) {
            SCOPED_TRACE(std::string(tc.label) + " status " + std::to_string(status));
            UnitSim sim(tc.extra + QStringList{"--status", QString("%1=%2").arg(tc.command).arg(status)});
            ASSERT_TRUE(sim.Ready());
            CK2300_Client client(sim.Address());
            // Reading the definitions is the one command here that still succeeds with status 1.
            EXPECT_EQ(tc.op(client), status == 0 || tc.okWithStatus1);
            const QStringList lines = sim.LogOf("cmd");
            ASSERT_EQ(lines.size(), 1);
            // The log line holds the command, the byte count and the data in hex. Two hex digits
            // make a byte, so "43003a005c006100" is logged as 8 bytes, four characters of two
            // bytes each.
            EXPECT_EQ(lines[0], QString("cmd %1 %2 %3")
                                    .arg(tc.command)
                                    .arg(tc.dataHex.size() / 2)
                                    .arg(QString::fromLatin1(tc.dataHex)));
            // A refusing status is a complete answer, so the connection stays open even where the
            // operation returned false.
            EXPECT_TRUE(client.IsConnected());
        }
    }
}

struct FailureCase
{
    const char* label;
    QStringList fault; // stand-in switches; empty: no stand-in at all
    // Each kind of failure has its own code, so a caller can tell a time-out (5) from an altered
    // payload (3) or a failed connection (6).
    int result;
};

TEST(UnitCommandChannel, FailedExchangeClosesAndTheNextRequestReconnects)
{
    const QList<FailureCase> cases = {
        {"peer closes mid-header", {"--fault", "0=disconnect:10"}, 1},
        {"payload altered", {"--fault", "0=crc"}, 3},
        {"wrong magic", {"--fault", "0=magic"}, 4},
        {"silent unit", {"--fault", "0=stall"}, 5},
        {"nobody listens", {}, 6},
        {"no status", {"--fault", "0=short"}, 7},
        {"length above the cap", {"--fault", "0=huge"}, 8},
    };
    for (const FailureCase& fc : cases) {
        SCOPED_TRACE(fc.label);
        std::unique_ptr<UnitSim> sim;
        QByteArray address = UnitSim::UnusedAddress();
        if (!fc.fault.isEmpty()) {
            sim = std::make_unique<UnitSim>(fc.fault);
            ASSERT_TRUE(sim->Ready());
            address = sim->Address();
        }
        CK2300_Client client(address);
        client.SetTimeouts(2000, 300);
        // The odd starting values of status and reply reveal what a failure overwrites. Without a
        // connection the status keeps its 77; once connected, a failed exchange sets it to 2 and
        // empties the reply.
        int32_t status = 77;
        QByteArray reply("left");
        EXPECT_EQ(client.Request(0, {}, status, reply), fc.result);
        EXPECT_FALSE(client.IsConnected());
        EXPECT_TRUE(reply.isEmpty() || fc.result == 6);
        EXPECT_EQ(status, fc.result == 6 ? 77 : 2);
        if (!sim)
            continue;
        // The same client, now without a connection, must open one by itself. The fault strikes
        // once, so this request is answered normally.
        EXPECT_EQ(client.Request(0, {}, status, reply), 0);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(client.IsConnected());
        // Both requests reached the unit: the failed one and the one after it.
        EXPECT_EQ(sim->LogOf("cmd 0").size(), 2);
    }
}

TEST(UnitCommandChannel, ShortStatusWordFillsOnlyItsBytes)
{
    UnitSim sim({"--reply", "16=0300"});
    ASSERT_TRUE(sim.Ready());
    CK2300_Client client(sim.Address());
    // Two reply bytes replace just the low half: 0xCCDD becomes 0x0003 and 0xAABB stays. A caller
    // must therefore set the variable before the call.
    uint32_t value = 0xAABBCCDDu;
    ASSERT_TRUE(client.ReadStatusWord(value));
    EXPECT_EQ(value, 0xAABB0003u);
}

// Builds a list entry: a four-byte size, low byte first, then the body. 1504 gives E0 05 00 00 and
// 1000 gives E8 03 00 00. Just the low two bytes are filled, so sizes must stay below 65536.
QByteArray DefinitionEntry(uint32_t number, uint32_t size)
{
    QByteArray entry(4, '\0');
    entry[0] = char(size & 0xFF);
    entry[1] = char(size >> 8);
    // 1504 is the size of a measurement item's image, so this branch makes a body that can be
    // parsed; other sizes get filler.
    if (size == 1504) {
        k6200::MeasItem item;
        item.InitLevel(3);
        item.SetItemNumber(number);
        entry += item.ToImage();
    } else {
        entry += QByteArray(size, 'x');
    }
    return entry;
}

TEST(UnitCommandChannel, DefinitionListStopsAtAnEntryOfAnotherSize)
{
    struct Case
    {
        const char* label;
        QByteArray reply;
        bool ok;
        // An entry of another size ends the list without an error, and what came before it is
        // kept: of three announced entries one is stored, and the valid third is never reached. A
        // reply that breaks off is different: the call fails and the map stays empty, although its
        // first entry was whole.
        int stored;
    };
    auto count = [](uint8_t n) { return QByteArray(1, char(n)) + QByteArray(3, '\0'); };
    const QList<Case> cases = {
        {"second entry 1000 bytes", count(3) + DefinitionEntry(1, 1504) + DefinitionEntry(0, 1000) +
                                        DefinitionEntry(3, 1504), true, 1},
        {"two of them", count(2) + DefinitionEntry(1, 1504) + DefinitionEntry(2, 1504), true, 2},
        {"body passes the end", count(2) + DefinitionEntry(1, 1504) + DefinitionEntry(2, 1504).left(900),
         false, 0},
        {"size field cut", count(2) + DefinitionEntry(1, 1504) + QByteArray(2, '\0'), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        QFile file(dir.filePath("defs.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.reply);
        // Closed before the simulator starts, so that it finds the complete reply on disk.
        file.close();
        UnitSim sim({"--reply-file", "17=" + file.fileName()});
        ASSERT_TRUE(sim.Ready());
        CK2300_Client client(sim.Address());
        K23MeasMap map;
        EXPECT_EQ(client.ReadDefinitions(map), c.ok);
        EXPECT_EQ(int(map.size()), c.stored);
        // The map's key must be the name of the measurement it holds.
        for (const auto& [name, meas] : map)
            EXPECT_EQ(name, meas->GetName());
    }
}

TEST(UnitCommandChannel, PathCommandsSendCharactersOnlyAndLongNamesAreRefused)
{
    UnitSim sim;
    ASSERT_TRUE(sim.Ready());
    CK2300_Client client(sim.Address());
    client.DeleteFile("0123456789");
    client.FileExists("0123456789");
    const QStringList lines = sim.LogOf("cmd");
    ASSERT_EQ(lines.size(), 2);
    // Ten characters give 20 bytes, so no terminator is sent along.
    EXPECT_TRUE(lines[0].startsWith("cmd 25 20 3000310032"));
    EXPECT_TRUE(lines[1].startsWith("cmd 26 20 "));
    // A name that does not fit the 1024-byte field goes nowhere.
    EXPECT_FALSE(client.UploadBuffer(QByteArray(1024, 'n'), "x"));
    // 1023 characters still leave room for the closing zero, 1024 do not. The log shows one
    // upload, so the refused name never reached the unit.
    EXPECT_TRUE(client.UploadBuffer(QByteArray(1023, 'n'), "x"));
    EXPECT_EQ(sim.LogOf("cmd 3").size(), 1);
    // A host text that is more than one name is never resolved.
    CK2300_Client odd("127.0.0.1 other");
    int32_t status = 0;
    QByteArray reply;
    // 6 is the same result as for an address where nobody listens.
    EXPECT_EQ(odd.Request(0, {}, status, reply), 6);
}

TEST(UnitQueueChannel, FramesCarryMagicCommandParameterAndCheckByte)
{
    QueueFrame frame;
    frame.Init();
    frame.SetCommand(1, 50000000);
    frame.SetCheckByte();
    // The frame has 32 bytes: five of magic, the command, four of parameter, 21 zeros and the
    // check byte. 50000000 is 0x02FAF080, sent low byte first as 80 f0 fa 02.
    QByteArray expected = QByteArray("VELKO") + QByteArray::fromHex("0180f0fa02") + QByteArray(22, '\0');
    uint8_t x = 0;
    // The check byte is the XOR of the 31 bytes before it and sits in the last place.
    for (char c : expected.left(31))
        x ^= uint8_t(c);
    expected[31] = char(x);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frame.Bytes.data()), 32), expected);
    EXPECT_TRUE(frame.Check());
    // Changing one byte after the check byte was set must be noticed, so any edit of a frame needs
    // SetCheckByte again.
    frame.Bytes[10] = 1;
    EXPECT_FALSE(frame.Check());
}

// Writes the queue file for the simulator: each block preceded by its length in four bytes. The
// file lies in the caller's directory, which has to outlive the simulator using it.
QString WriteBlocks(const QTemporaryDir& dir, const QList<QByteArray>& blocks)
{
    QFile file(dir.filePath("queue.bin"));
    file.open(QIODevice::WriteOnly);
    for (const QByteArray& b : blocks) {
        const uint32_t n = uint32_t(b.size());
        file.write(reinterpret_cast<const char*>(&n), 4);
        file.write(b);
    }
    return file.fileName();
}

TEST(UnitQueueChannel, GreetingFetchAndClearReachTheUnit)
{
    QTemporaryDir dir;
    UnitSim sim({"--queue", WriteBlocks(dir, {"first block", "second"})});
    ASSERT_TRUE(sim.Ready());
    CK2300_Client client(sim.Address());
    QByteArray data;
    bool more = false;
    ASSERT_TRUE(client.FetchQueueBlock(data));
    EXPECT_EQ(data, "first block");
    // A fetch alone leaves the block in the queue; clearing removes it and reports whether another
    // is waiting.
    ASSERT_TRUE(client.ClearQueue(4, more));
    EXPECT_TRUE(more);
    ASSERT_TRUE(client.FetchQueueBlock(data));
    EXPECT_EQ(data, "second");
    ASSERT_TRUE(client.ClearQueue(1, more));
    EXPECT_FALSE(more);
    // An empty queue is no failure: the fetch succeeds and delivers no data.
    ASSERT_TRUE(client.FetchQueueBlock(data));
    EXPECT_TRUE(data.isEmpty());
    // The greeting, command 0, goes out once, when the first fetch opens the channel. The later
    // exchanges share that connection.
    EXPECT_EQ(sim.LogOf("queue"), (QStringList{"queue 0 0", "queue 1 50000000", "queue 2 4", "queue 1 50000000",
                                               "queue 2 1", "queue 1 50000000"}));
}

TEST(UnitQueueChannel, FaultsFailTheExchange)
{
    struct Case
    {
        const char* label;
        QString fault;
        // After the first four faults the answer was read to its end, so the connection is still
        // in step and stays open. An oversized block is left unread and a disconnect cuts the
        // answer short, so these close it. With a 32-byte frame, a break at 20 falls inside the
        // frame and one at 40 inside the block behind it.
        bool staysOpen;
    };
    const QList<Case> cases = {
        {"bad check byte", "1=checkbyte", true},
        {"bad magic", "1=magic", true},
        {"refused", "1=status", true},
        {"block altered", "1=crc", true},
        {"block above the fetch limit", "1=huge", false},
        {"disconnect mid-frame", "1=disconnect:20", false},
        {"disconnect mid-block", "1=disconnect:40", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        UnitSim sim({"--queue", WriteBlocks(dir, {QByteArray(100, 'q')}), "--qfault", c.fault});
        ASSERT_TRUE(sim.Ready());
        CK2300_Client client(sim.Address());
        QByteArray data("old");
        EXPECT_FALSE(client.FetchQueueBlock(data));
        // A failed fetch also empties the buffer, so old data can't pass for a new block.
        EXPECT_TRUE(data.isEmpty());
        EXPECT_EQ(client.IsQueueOpen(), c.staysOpen);
        // The block was not cleared: the next fetch gets it whole.
        ASSERT_TRUE(client.FetchQueueBlock(data));
        EXPECT_EQ(data, QByteArray(100, 'q'));
        // A reopened channel greets again, so the number of greetings tells whether the second
        // fetch had to reconnect.
        EXPECT_EQ(sim.LogOf("queue 0").size(), c.staysOpen ? 1 : 2);
    }
}

// A fetch that the unit holds back is ended at once by an abort from another
// thread (a failure, not a time-out); every later exchange fails without
// reaching the unit until the abort is cleared; then the next fetch connects
// afresh and gets the block whole, since nothing was cleared.
TEST(UnitQueueChannel, AnAbortEndsAHeldFetchAtOnceAndLaterExchangesUntilItIsCleared)
{
    QTemporaryDir dir;
    UnitSim sim({"--queue", WriteBlocks(dir, {QByteArray(100, 'q')}), "--qfault", "1=hold"});
    ASSERT_TRUE(sim.Ready());
    CK2300_Client client(sim.Address());
    // With a limit this long the held fetch can't run into a time-out during the test, so its end
    // must come from the abort.
    client.SetTimeouts(2000, 60000);
    // Starts as true, so that false can come from nothing but the thread's fetch.
    std::atomic<bool> fetched{true};
    std::thread exchange([&] {
        QByteArray data;
        fetched = client.FetchQueueBlock(data);
    });
    // The abort has to meet a fetch already under way, hence the wait for its log line. The
    // outcome is kept and asserted after the join: a failed ASSERT returns at once, and destroying
    // a thread not yet joined ends the program.
    const bool held = sim.WaitForLogged("queue 1", 1, 20000);
    client.Abort();
    exchange.join();
    ASSERT_TRUE(held);
    EXPECT_FALSE(fetched.load());
    EXPECT_FALSE(client.HadTimeOut());
    EXPECT_TRUE(client.Aborted());

    QByteArray data("old");
    EXPECT_FALSE(client.FetchQueueBlock(data));
    EXPECT_FALSE(client.Greet());
    // One greeting and no command line: neither of the two refused calls got as far as the unit.
    EXPECT_EQ(sim.LogOf("queue 0").size(), 1);
    EXPECT_TRUE(sim.LogOf("cmd").isEmpty());

    // The hold is lifted before the abort is cleared, so the next fetch gets its answer.
    sim.Release();
    client.ClearAbort();
    ASSERT_TRUE(client.FetchQueueBlock(data));
    EXPECT_EQ(data, QByteArray(100, 'q'));
    EXPECT_TRUE(sim.LogOf("queue 2").isEmpty());
    EXPECT_EQ(sim.LogOf("queue 0").size(), 2);
}

} // namespace
