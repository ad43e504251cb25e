/*
 * Supplies the data files and definitions that the buffer tests work on. The script runs once,
 * writes its files into a temporary folder and returns the values it stored as JSON. A test builds
 * a definition, gets its opened buffer from Opened, and compares what it loads with Expect for the
 * same kind.
 */
#pragma once

// The measured-data files of the fixtures script, made once per test program,
// and definitions whose item number is their measurement type.

#include "analyser/k6200/DataBufferKinds.h"
#include "analyser/k6200/MeasItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline QString BufferScriptPath() { return QStringLiteral(PVX_ANALYSER_FIXTURES "/buffer_fixtures.py"); }

// The script's JSON output; an object with "error" when it failed.
inline QJsonObject RunBufferScript(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{BufferScriptPath()} + args);
    // False also when python3 could not be started, so that case takes this way out too.
    if (!process.waitForFinished(120000))
        return QJsonObject{{QStringLiteral("error"), QStringLiteral("python3 did not finish")}};
    const QByteArray out = process.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(out);
    // Text that is not JSON gives an empty document, so a script that stopped with a traceback
    // ends up here with its full output.
    if (!doc.isObject())
        return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(out + process.readAllStandardError())}};
    return doc.object();
}

inline std::vector<double> JsonDoubles(const QJsonValue& v)
{
    std::vector<double> out;
    // A missing key gives an empty vector, so it cannot pass for a list of zeros.
    for (const QJsonValue& x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}

class BufferFixtures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_expect = new QJsonObject(RunBufferScript({QStringLiteral("make"), s_dir->path()}));
    }
    static void TearDownTestSuite()
    {
        delete s_expect;
        delete s_dir;
        // The order of calls matters: the folder must exist before the script runs, and Folder and
        // Expect may be used only between set-up and here.
        s_expect = nullptr;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_expect->contains(QStringLiteral("error")))
            << s_expect->value(QStringLiteral("error")).toString().toStdString();
    }
    static QString Folder() { return s_dir->path(); }
    static QJsonObject Expect(const char* kind) { return s_expect->value(QLatin1String(kind)).toObject(); }

    // A measurement of that type, item number = type, parameters adjusted by edit.
    template <class Edit>
    static std::unique_ptr<k6200::MeasItem> Definition(uint32_t type, Edit edit)
    {
        auto item = std::make_unique<k6200::MeasItem>();
        // Level 3 makes the item a measurement. The factory returns no buffer for level 2.
        item->InitLevel(3);
        // The number also selects the file: type 2 is read from Data_00002.bin.
        item->SetItemNumber(type);
        k6200::MeasParams params;
        params.SetType(type);
        // Runs after SetType, so the edit works on parameters that already have their type.
        edit(params);
        item->SetParams(params);
        return item;
    }
    static std::unique_ptr<k6200::MeasItem> Definition(uint32_t type)
    {
        return Definition(type, [](k6200::MeasParams&) {});
    }
    // The buffer of a definition, opened on the fixtures folder.
    static std::unique_ptr<k6200::DataBuffer> Opened(k6200::MeasItem& item)
    {
        auto buffer = k6200::DataBuffer::CreateDataBuffer(&item);
        // ASSERT macros need a function returning void, so the null case is guarded by hand. The
        // item must outlive the buffer, which writes summaries back into it.
        EXPECT_TRUE(buffer);
        if (buffer) {
            EXPECT_TRUE(buffer->Open(Folder()));
        }
        return buffer;
    }

    static QTemporaryDir* s_dir;
    static QJsonObject* s_expect;
};
// inline lets several source files include this header and share one pointer.
inline QTemporaryDir* BufferFixtures::s_dir = nullptr;
inline QJsonObject* BufferFixtures::s_expect = nullptr;
