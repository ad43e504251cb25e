// Language files of every registered section (the sections of this library plus
// stand-ins for the dialogs' sections with their typical size, about 1 500 keys in
// all) and of ten times the keys (more stand-in sections), against the plain file
// work they cannot beat: reading the same file's bytes and decoding them, and
// writing the same bytes in one call. Goals: loading within 5x of the read,
// writing within 5x of the write. And one password check at a tenth of and at the
// installation's iteration count (it must stay under a second) against libcrypto's
// PBKDF2 called directly with the same salt, count and length. Prints each pair at
// both sizes and the growth.
#include "shared/TimeReporter.h"

#include "settings/PasswordHash.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <map>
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

// The registered sections; with factor 10, more stand-in sections until the
// keys are ten times as many.
struct Fixture
{
    explicit Fixture(int factor)
    {
        for (const QString& name : GetStrSectionOrder()) {
            if (!CStrSection::FindLiving(name))
                standIns.push_back(std::make_unique<StandIn>(name));
        }
        RegisterStringSections(manager);
        for (const CStrSection* section : manager.GetSections())
            keys += section->GetTextCount();
        const int wanted = keys * factor;
        while (keys < wanted) {
            extra.push_back(std::make_unique<StandIn>(QStringLiteral("BenchExtra%1").arg(extra.size())));
            manager.Register(extra.back().get());
            keys += extra.back()->GetTextCount();
        }
        file = dir.filePath(QStringLiteral("eng.lng"));
        manager.UpdateLanguageFile(file);
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    std::vector<std::unique_ptr<StandIn>> standIns;
    std::vector<std::unique_ptr<StandIn>> extra;
    CStrManager manager;
    QTemporaryDir dir;
    QString file;
    QByteArray bytes;
    int keys = 0;
};

Fixture& Data(int factor)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[factor];
    if (!fixture)
        fixture = std::make_unique<Fixture>(factor);
    return *fixture;
}

void BM_LoadLanguageFile(benchmark::State& state)
{
    Fixture& d = Data(int(state.range(0)));
    for (auto _ : state)
        d.manager.LoadLanguage(d.file);
    state.counters["keys"] = d.keys;
}
BENCHMARK(BM_LoadLanguageFile)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_ReadAndDecodeSameFile(benchmark::State& state)
{
    Fixture& d = Data(int(state.range(0)));
    for (auto _ : state) {
        QFile f(d.file);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ReadAndDecodeSameFile)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_WriteEnglishFile(benchmark::State& state)
{
    Fixture& d = Data(int(state.range(0)));
    const QString path = d.dir.filePath(QStringLiteral("new.lng"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        d.manager.UpdateLanguageFile(path);
    }
    state.counters["keys"] = d.keys;
}
BENCHMARK(BM_WriteEnglishFile)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_WriteSameBytesInOneCall(benchmark::State& state)
{
    Fixture& d = Data(int(state.range(0)));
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
BENCHMARK(BM_WriteSameBytesInOneCall)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_VerifyPasswordAtDefaultCount(benchmark::State& state)
{
    const int iterations = int(state.range(0));
    const QString stored = HashPassword(QStringLiteral("5907"), iterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyPassword(QStringLiteral("5907"), stored, iterations));
}
BENCHMARK(BM_VerifyPasswordAtDefaultCount)
    ->Arg(kDefaultPasswordIterations / 10)
    ->Arg(kDefaultPasswordIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same check bare: PBKDF2-HMAC-SHA-256 of the password's UTF-16LE bytes with a
// 16-byte salt into 32 bytes, compared in constant time.
void BM_BarePbkdf2(benchmark::State& state)
{
    const int iterations = int(state.range(0));
    const char16_t password[] = u"5907";
    unsigned char salt[16];
    for (int i = 0; i < 16; ++i)
        salt[i] = static_cast<unsigned char>(i * 37 + 11);
    unsigned char expected[32];
    PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password), 8, salt, 16, iterations, EVP_sha256(), 32, expected);
    for (auto _ : state) {
        unsigned char result[32];
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password), 8, salt, 16, iterations, EVP_sha256(), 32, result);
        benchmark::DoNotOptimize(CRYPTO_memcmp(result, expected, 32) == 0);
    }
}
BENCHMARK(BM_BarePbkdf2)
    ->Arg(kDefaultPasswordIterations / 10)
    ->Arg(kDefaultPasswordIterations)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "loading the language file against read and decode, the registered keys",
                    "BM_LoadLanguageFile", "BM_ReadAndDecodeSameFile", 1, "ratio within 5", "us");
    PrintComparison(reporter, "writing the language file against one write, the registered keys",
                    "BM_WriteEnglishFile", "BM_WriteSameBytesInOneCall", 1, "ratio within 5", "us");
    PrintComparison(reporter, "password check against bare PBKDF2, 60 000 rounds", "BM_VerifyPasswordAtDefaultCount",
                    "BM_BarePbkdf2", kDefaultPasswordIterations / 10, "under 1 s at 600 000");
    benchmark::Shutdown();
    return 0;
}
