// zr8sim: the portable analyser's side of its disc, for trying the program by hand.
//
//   zr8sim DISC | --help
//
// Measures every route sent to the disc folder (DISC/ZR8route/<name>) that holds
// no measurement yet ("script.zr8" missing), as the analyser leaves a measured
// route: each measurement item of the script gets data of its type, stamped an
// hour ago and now (local time): static values a steady value twice, spectra one
// record of the definition's lines with the running speed's line standing out,
// time waveforms one record of a sine; its state then says it holds data. Every
// route also gets its "info" file and the "script.zr8" marker. Prints one line per
// route ("measured NAME: N items") and exits 1 when a route cannot be read or written.
#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasParams.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"
#include "common/TimeValue.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kStaticTypes[] = {1, 6, 12, 15, 17, 20, 21};
constexpr uint8_t kStateHoldsData = 3;

uint8_t* At(QByteArray& b, int at) { return reinterpret_cast<uint8_t*>(b.data()) + at; }

QByteArray Doubles(const std::vector<double>& values)
{
    QByteArray b(qsizetype(8 * values.size()), '\0');
    for (size_t i = 0; i < values.size(); ++i)
        k6200::PutF64(At(b, int(8 * i)), values[i]);
    return b;
}

// The local wall-clock time as the analyser stamps it, secondsAgo before now.
uint64_t LocalTicks(int secondsAgo) { return FileTimeToTicks(GetLocalFileTime()) - uint64_t(secondsAgo) * 10000000u; }

// The 131-byte header of one measured record.
QByteArray Header(uint32_t number, uint64_t ticks, uint32_t count, uint32_t length, double speedHz)
{
    QByteArray h(131, '\0');
    k6200::PutU32(At(h, 0), number);
    k6200::PutU64(At(h, 4), ticks);
    k6200::PutU64(At(h, 12), ticks);
    k6200::PutF64(At(h, 41), speedHz);
    k6200::PutU32(At(h, 53), count);
    k6200::PutU32(At(h, 57), length);
    return h;
}

// The measured records of one item; empty for a type it does not measure.
QByteArray Measure(const k6200::MeasItem& item)
{
    const k6200::MeasParams params = item.GetParams();
    const uint32_t type = params.GetType();
    const uint32_t number = item.GetItemNumber();
    const double level = 1.0 + 0.5 * double(number % 8);
    const double speedHz = 24.75;
    const double pi = 3.14159265358979323846;
    if (std::find(std::begin(kStaticTypes), std::end(kStaticTypes), type) != std::end(kStaticTypes)) {
        const double value = type == k6200::Speed ? speedHz : level;
        return Header(number, LocalTicks(3600), 1, 0, speedHz) + Doubles({value}) +
               Header(number, LocalTicks(0), 1, 0, speedHz) + Doubles({value});
    }
    uint32_t count = params.GetValueCount();
    if (count < 2 || count > 65536)
        count = 400;
    if (type == k6200::Spectrum || type == k6200::ESpec) {
        std::vector<double> amplitudes(count, 0.02 * level);
        amplitudes[std::max<uint32_t>(1, count / 40)] = level;
        const QByteArray block = Doubles(amplitudes) + Doubles(std::vector<double>(count, 0.0));
        return Header(number, LocalTicks(0), count, uint32_t(block.size()), speedHz) + block;
    }
    if (type == k6200::Time || type == k6200::ETime) {
        std::vector<double> samples(count);
        for (uint32_t i = 0; i < count; ++i)
            samples[i] = level * std::sin(2 * pi * 8 * double(i) / double(count));
        const QByteArray block = Doubles(samples) + QByteArray(qsizetype(count), '\0');
        return Header(number, LocalTicks(0), count, uint32_t(block.size()), 0.0) + block;
    }
    return QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Measures one sent route; false with a reason.
bool MeasureRoute(const QString& kindFolder, const QString& name, int& measured, QString& error)
{
    const QString folder = kindFolder + QLatin1Char('/') + name;
    k6200::ProjectAnalyser script;
    if (const int code = script.Load(kindFolder, name); code != 0) {
        error = QStringLiteral("its script does not load (code %1)").arg(code);
        return false;
    }
    measured = 0;
    for (const std::unique_ptr<k6200::MeasItem>& item : script.Items) {
        if (item->GetLevel() != 3)
            continue;
        const QByteArray data = Measure(*item);
        if (data.isEmpty())
            continue;
        if (!WriteFile(folder + QStringLiteral("/Data/Data_%1.bin").arg(item->GetItemNumber(), 5, 10, QLatin1Char('0')),
                       data)) {
            error = QStringLiteral("its data cannot be written");
            return false;
        }
        k6200::MeasSetup setup = item->GetSetup();
        setup.SetU8(k6200::MeasSetup::kState + 4, kStateHoldsData);
        item->SetSetup(setup);
        ++measured;
    }
    k6200::StreamFile file;
    bool written = file.OpenWrite(folder + QStringLiteral("/script"));
    const uint8_t head[8] = {5, 0, 0, 0, 0, 0, 0, 0};
    written = written && file.Write(head, 8);
    for (const std::unique_ptr<k6200::MeasItem>& item : script.Items)
        written = written && item->Write(file);
    written = file.Close() && written;
    QByteArray info(25, '\0');
    k6200::PutU32(At(info, 0), 0x4F464E49u);
    k6200::PutU32(At(info, 4), 1);
    k6200::PutU32(At(info, 8), 17);
    k6200::PutU64(At(info, 17), LocalTicks(0));
    if (!written || !WriteFile(folder + QStringLiteral("/info"), info) ||
        !WriteFile(folder + QStringLiteral("/script.zr8"), QByteArray())) {
        error = QStringLiteral("its script cannot be written");
        return false;
    }
    return true;
}

// What --help prints, and a wrong call to the error output.
const char* const kUsage =
    "usage: zr8sim DISC\n"
    "Does the portable analyser's part on the folder DISC that stands in for its disc: measures\n"
    "every route sent to DISC/ZR8route that holds no measurement yet (static values twice, an\n"
    "hour ago and now; spectra and waveforms once), prints \"measured NAME: N items\" for each\n"
    "and ends; exit 1 when no route was sent there or one cannot be read or written.\n"
    "  DISC    the folder the program's Find was given\n"
    "  --help  prints this text\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // One folder; a switch is none of its names.
    if (argc != 2 || argv[1][0] == '-') {
        if (argc >= 2 && argv[1][0] == '-')
            std::fprintf(stderr, "zr8sim: unknown switch %s\n", argv[1]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString kindFolder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/ZR8route");
    const QStringList routes = QDir(kindFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (routes.isEmpty()) {
        std::fprintf(stderr, "zr8sim: no route was sent to %s\n", qPrintable(kindFolder));
        return 1;
    }
    int failed = 0;
    for (const QString& name : routes) {
        if (QFileInfo::exists(kindFolder + QLatin1Char('/') + name + QStringLiteral("/script.zr8")))
            continue;
        int measured = 0;
        QString error;
        if (MeasureRoute(kindFolder, name, measured, error)) {
            std::printf("measured %s: %d items\n", qPrintable(name), measured);
        } else {
            std::fprintf(stderr, "zr8sim: %s: %s\n", qPrintable(name), qPrintable(error));
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
