// Each stand-in explains itself: --help prints its usage, every switch in a line
// of its own with what it does, and ends with 0; a wrong switch gets the usage on
// the error output and the exit code 2.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Answer
{
    int code = -1;
    QString out, err;
};

Answer Call(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Closed input: a stand-in that serves would end at once instead of waiting.
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    process.start(program, arguments);
    process.closeWriteChannel();
    Answer run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

const struct StandIn
{
    const char* name;
    QString program;
    // What a user may pass, each to be named and explained.
    QStringList switches;
} kStandIns[] = {
    {"k8100sim", QStringLiteral(PVX_K8100SIM),
     {"--measure", "--route", "--data", "--save", "--log", "--version", "--chunk", "--busy", "--busy-ms", "--silent",
      "--no-version", "--garbage", "--short-block", "--stall-block", "--block-reply", "--drop-chunk", "--stop-reading",
      "--help"}},
    {"unitsim", QStringLiteral(PVX_UNITSIM),
     {"--measure", "--address", "--log", "--dump", "--queue", "--file", "--reply", "--reply-file", "--status",
      "--fault", "--qfault", "--help"}},
    {"zr8sim", QStringLiteral(PVX_ZR8SIM), {"DISC", "--help"}},
};

TEST(StandInHelp, HelpNamesAndExplainsEverySwitch)
{
    for (const StandIn& standIn : kStandIns) {
        SCOPED_TRACE(standIn.name);
        const Answer run = Call(standIn.program, {QStringLiteral("--help")});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: ") + QLatin1String(standIn.name)))
            << run.out.toStdString();
        for (const QString& name : standIn.switches) {
            // A line of its own that starts with the switch and says what it does.
            const QRegularExpression line(QStringLiteral("^\\s+%1\\b[^\\n]*\\s\\w{2,}").arg(QRegularExpression::escape(name)),
                                          QRegularExpression::MultilineOption);
            EXPECT_TRUE(line.match(run.out).hasMatch()) << name.toStdString() << " in\n" << run.out.toStdString();
        }
    }
}

TEST(StandInHelp, AWrongSwitchGetsTheUsageOnTheErrorOutputAndExitCode2)
{
    for (const StandIn& standIn : kStandIns) {
        for (const char* wrong : {"--no-such-switch", "-x"}) {
            SCOPED_TRACE(std::string(standIn.name) + " " + wrong);
            const Answer run = Call(standIn.program, {QString::fromLatin1(wrong)});
            EXPECT_EQ(run.code, 2) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromLatin1(wrong))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("usage: ") + QLatin1String(standIn.name)))
                << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("--help"))) << run.err.toStdString();
        }
    }
}

} // namespace
