// The program started unattended on a database file, as a script starts it
// ("PVX2014 --exit-after-start <file>"): its exit code says whether that
// database was opened, not merely some database.
#include "AppTestFolders.h"

#include "app/WQTApp.h"
#include "common/DataPaths.h"
#include "PVX2014/ProgramParts.h"
#include "support/FullDisc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Runs the program as its main does, with what it writes to the error output.
int RunProgram(const QStringList& arguments, QString& errors)
{
    QTemporaryFile capture;
    if (!capture.open())
        return -1;
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    int code = 0;
    {
        CWQTApp app(arguments);
        code = app.Run();
    }
    QApplication::processEvents();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    errors = QString::fromLocal8Bit(capture.readAll());
    return code;
}

TEST(RealExitAfterStart, ANamedFileThatIsNotOpenedEndsWithAFailureCode)
{
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make());
    RegisterProgramParts(QStringLiteral(PVX_PROGRAM_DIR));
    // The first start restores the sample, which the later ones would open
    // instead of a file that fails.
    QString errors;
    ASSERT_EQ(RunProgram({QStringLiteral("PVX2014"), QStringLiteral("--exit-after-start")}, errors), 0)
        << errors.toStdString();
    const QString sample = GetDbFolder() + QStringLiteral("/PVX_2014.wqd");
    QFile whole(sample);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();

    const QString folder = GetDataFolder() + QLatin1Char('/');
    const struct
    {
        const char* what;
        QString file;
        QByteArray content; // written unless null
        int code;
    } cases[] = {
        {"a copy of the sample", folder + "Copy.wqd", bytes, 0},
        {"an empty file", folder + "Empty.wqd", QByteArray(""), CWQTApp::kExitNoDatabase},
        {"a text file", folder + "Notes.wqd", QByteArray("not a database\n"), CWQTApp::kExitNoDatabase},
        {"a cut file", folder + "Cut.wqd", bytes.left(100000), CWQTApp::kExitNoDatabase},
        {"a missing file", folder + "Missing.wqd", QByteArray(), CWQTApp::kExitNoDatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.content.isNull()) {
            ASSERT_TRUE(apptest::WriteTestFile(c.file, c.content));
        }
        const int code = RunProgram({QStringLiteral("PVX2014"), QStringLiteral("--exit-after-start"), c.file}, errors);
        EXPECT_EQ(code, c.code) << errors.toStdString();
        EXPECT_EQ(errors.contains(QStringLiteral("The database file %1 was not opened.").arg(c.file)), c.code != 0)
            << errors.toStdString();
    }
}

// A start whose copy of the sample fails (its folder is on a full disc) says
// why, naming the file, and leaves no part of the copy behind.
TEST(RealExitAfterStart, AFailedCopyOfTheSampleIsSaidAndLeavesNothing)
{
    apptest::TestFolders folders;
    ASSERT_TRUE(folders.Make());
    RegisterProgramParts(QStringLiteral(PVX_PROGRAM_DIR));
    testsupport::FullDisc full;
    ASSERT_TRUE(full.Make(GetDbFolder()));
    QString errors;
    EXPECT_EQ(RunProgram({QStringLiteral("PVX2014"), QStringLiteral("--exit-after-start")}, errors),
              CWQTApp::kExitNoDatabase);
    EXPECT_TRUE(errors.contains(QStringLiteral("Error: Cannot copy %1 to %2: No space left on device")
                                    .arg(folders.program + "/data/demoDbBckp.wqd",
                                         GetDbFolder() + "/PVX_2014.wqd")))
        << errors.toStdString();
    EXPECT_EQ(QDir(GetDbFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

} // namespace
