// The built program started by another account than the one that built it,
// as a second user of an installed program starts it: its first start reads
// the program's own files (the language file, the sample and its list) and
// makes the account's own data, which stays that account's alone.

#include "ProgramEnvironment.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The account of nobody: no file of the build is its own.
constexpr uid_t kOtherAccount = 65534;

TEST(OtherAccount, FirstStartFromTheBuildOfAnotherAccountOpensTheSample)
{
    ASSERT_EQ(::geteuid(), 0u) << "the test starts the program as another account, which needs root";
    // The build's own folders must let the other account through to the program.
    for (QString folder = QFileInfo(QStringLiteral(PVX_PROGRAM_FILE)).absolutePath(); folder.size() > 1;
         folder = QFileInfo(folder).absolutePath()) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
        ASSERT_EQ(st.st_mode & S_IXOTH, S_IXOTH) << folder.toStdString() << " is closed to other accounts";
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = home.path();
    QProcessEnvironment env = PrivateProgramEnvironment(root);
    AddLeakSuppressions(env, QStringLiteral(PVX_LSAN_SUPPRESSIONS));
    // The home and its runtime folder are the other account's.
    for (const QString& path : {root, root + QStringLiteral("/runtime")})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOtherAccount, kOtherAccount), 0) << path.toStdString();

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=%1").arg(kOtherAccount), QStringLiteral("--regid=%1").arg(kOtherAccount),
                   QStringLiteral("--clear-groups"), QStringLiteral(PVX_PROGRAM_FILE),
                   QStringLiteral("--exit-after-start")});
    ASSERT_TRUE(program.waitForFinished(240000));
    const QByteArray errors = program.readAllStandardError();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    // No message of the program's (unattended, they go to the error output
    // under their caption): no language file it could not read, no copy refused.
    for (const QByteArray& line : errors.split('\n'))
        EXPECT_FALSE(line.startsWith("Error:") || line.startsWith("Warning:")) << line.toStdString();

    // The account's copy of the sample and its database list: its own, owner-only,
    // and no part of a copy left.
    QStringList made;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        made << QFileInfo(path).fileName();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        if (!S_ISREG(st.st_mode))
            continue;
        EXPECT_EQ(st.st_uid, kOtherAccount) << path.toStdString();
        EXPECT_EQ(st.st_mode & 077, 0u) << path.toStdString();
        EXPECT_FALSE(path.endsWith(QStringLiteral(".part"))) << path.toStdString();
    }
    EXPECT_TRUE(made.contains(QStringLiteral("PVX_2014.wqd"))) << made.join(' ').toStdString();
    EXPECT_TRUE(made.contains(QStringLiteral("db.ini"))) << made.join(' ').toStdString();
}

} // namespace
