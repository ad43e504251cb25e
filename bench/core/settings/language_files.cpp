// Language files of every registered section (the sections of this library plus
// stand-ins for the dialogs' sections with their typical size, about 1 500 keys in
// all), against the plain file work they cannot beat: reading the same file's bytes
// and decoding them, and writing the same bytes in one call. Goals: loading within
// 5x of the read, writing within 5x of the write. And one password check at the
// installation's iteration count (no goal; it must stay under a second).
#include "settings/PasswordHash.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sections of higher libraries, not linked into this program: 21 texts each.
class StandIn : public CStrSection
{
public:
    explicit StandIn(const QString& name) : CStrSection(name)
    {
        for (int i = 0; i < 21; ++i)
            AddText(QStringLiteral("Text%1").arg(i), &texts[i], QStringLiteral("Stand-in text number %1").arg(i));
    }
    QString texts[21];
};

struct Fixture
{
    Fixture()
    {
        for (const QString& name : GetStrSectionOrder()) {
            if (!CStrSection::FindLiving(name))
                standIns.push_back(std::make_unique<StandIn>(name));
        }
        RegisterStringSections(manager);
        for (const CStrSection* section : manager.GetSections())
            keys += section->GetTextCount();
        file = dir.filePath(QStringLiteral("eng.lng"));
        manager.UpdateLanguageFile(file);
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    std::vector<std::unique_ptr<StandIn>> standIns;
    CStrManager manager;
    QTemporaryDir dir;
    QString file;
    QByteArray bytes;
    int keys = 0;
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

void BM_LoadLanguageFile(benchmark::State& state)
{
    Fixture& d = Data();
    for (auto _ : state)
        d.manager.LoadLanguage(d.file);
    state.counters["keys"] = d.keys;
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMicrosecond);

void BM_ReadAndDecodeSameFile(benchmark::State& state)
{
    Fixture& d = Data();
    for (auto _ : state) {
        QFile f(d.file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ReadAndDecodeSameFile)->Unit(benchmark::kMicrosecond);

void BM_WriteEnglishFile(benchmark::State& state)
{
    Fixture& d = Data();
    const QString path = d.dir.filePath(QStringLiteral("new.lng"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        d.manager.UpdateLanguageFile(path);
    }
    state.counters["keys"] = d.keys;
}
BENCHMARK(BM_WriteEnglishFile)->Unit(benchmark::kMicrosecond);

void BM_WriteSameBytesInOneCall(benchmark::State& state)
{
    Fixture& d = Data();
    const QString path = d.dir.filePath(QStringLiteral("plain.lng"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(d.bytes);
        f.close();
    }
}
BENCHMARK(BM_WriteSameBytesInOneCall)->Unit(benchmark::kMicrosecond);

void BM_VerifyPasswordAtDefaultCount(benchmark::State& state)
{
    const QString stored = HashPassword(QStringLiteral("5907"), kDefaultPasswordIterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyPassword(QStringLiteral("5907"), stored, kDefaultPasswordIterations));
}
BENCHMARK(BM_VerifyPasswordAtDefaultCount)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
