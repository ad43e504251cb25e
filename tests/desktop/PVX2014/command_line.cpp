// The built program asked for its switches and given wrong ones, as a user
// types them at a terminal: --help prints the usage and ends with 0, a wrong
// switch gets what was wrong and the usage on the error output and exit code
// 2; neither starts the program (its data folder is never made). Qt's own
// switches still reach Qt.

#include "ProgramEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Answer
{
    int code = -1;
    QString out, err;
};

Answer RunProgram(const QString& home, const QStringList& arguments)
{
    QProcessEnvironment env = PrivateProgramEnvironment(home);
    AddLeakSuppressions(env, QStringLiteral(PVX_LSAN_SUPPRESSIONS));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PVX_PROGRAM_FILE), arguments);
    Answer run;
    if (!program.waitForFinished(240000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    run.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// Whether the program made its data folder under home (it started).
bool Started(const QString& home) { return QDir(home + QStringLiteral("/share")).exists(); }

TEST(ProgramSwitches, HelpPrintsEverySwitchAndEndsWith0WithoutStarting)
{
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const Answer run = RunProgram(home.path(), {QString::fromLatin1(help)});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: PVX2014 "))) << run.out.toStdString();
        for (const char* name : {"FILE.wqd", "--exit-after-start", "--help"}) {
            // A line of its own that starts with the switch and says what it does.
            const QRegularExpression line(
                QStringLiteral("^\\s+%1\\s+\\w+[^\\n]*\\w{2,}").arg(QRegularExpression::escape(QLatin1String(name))),
                QRegularExpression::MultilineOption);
            EXPECT_TRUE(line.match(run.out).hasMatch()) << name << " in\n" << run.out.toStdString();
        }
        EXPECT_FALSE(Started(home.path()));
    }
}

TEST(ProgramSwitches, AWrongSwitchIsSaidWithTheUsageOnTheErrorOutputAndExitCode2)
{
    const struct
    {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{"--no-such-switch"}, "unknown switch --no-such-switch"},
        {{"-x"}, "unknown switch -x"},
        {{"-"}, "unknown switch -"},
        {{"--exit-after-start", "--exitafterstart"}, "unknown switch --exitafterstart"},
        {{"one.wqd", "two.wqd"}, "two.wqd"},
        {{"-platform"}, "-platform needs a value"},
    };
    for (const auto& wrong : cases) {
        SCOPED_TRACE(wrong.arguments.join(' ').toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const Answer run = RunProgram(home.path(), wrong.arguments);
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("PVX2014: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(wrong.said))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("\nusage: PVX2014 "))) << run.err.toStdString();
        EXPECT_FALSE(Started(home.path()));
    }
}

TEST(ProgramSwitches, QtsOwnSwitchesStillStartTheProgram)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const Answer run = RunProgram(home.path(), {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                QStringLiteral("-style=Fusion"), QStringLiteral("--exit-after-start")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(Started(home.path()));
}

} // namespace
