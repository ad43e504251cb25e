/*
 * Lets collector tests run against a simulated device or a dump file, without hardware, windows or
 * real waits. K8100Sim starts the program, reads its terminal's path from the first output line
 * and enters it in the static settings of SerialLink, so that opening by description reaches the
 * child. FastHost answers the collector's requests for pauses, time, popups and files, and keeps
 * what a test may want to look at afterwards.
 */
#pragma once

// The collector stand-in as a child process, and a host whose pauses take no
// time while its clock still counts them, so time-outs keep their length.

#include "common/Progress.h"
#include "route_collector/K8100Host.h"
#include "platform/Clock.h"
#include "platform/SerialLink.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class K8100Sim
{
public:
    // Starts the stand-in and maps the descriptions to its terminal.
    explicit K8100Sim(const QStringList& arguments, const QStringList& descriptions = {"K8100-III"})
        : m_descriptions(descriptions)
    {
        logPath = dir.filePath(QStringLiteral("sim.log"));
        process.setProgram(QStringLiteral(PVX_K8100SIM));
        process.setArguments(QStringList(arguments) << QStringLiteral("--log") << logPath);
        process.start();
        if (!process.waitForStarted(5000))
            return;
        // Its first line names the terminal.
        while (!process.canReadLine() && process.waitForReadyRead(5000)) {
        }
        const QByteArray line = process.readLine().trimmed();
        // If the program doesn't start or its first line is a different one, path stays empty, and
        // that is how the failure shows.
        if (line.startsWith("PTY "))
            path = QString::fromLocal8Bit(line.mid(4));
        for (const QString& description : m_descriptions)
            platform::SerialLink::SetDevicePath(description, path);
    }
    ~K8100Sim()
    {
        // The settings are static and outlive this object; left in place, later lookups would
        // still lead to this terminal.
        for (const QString& description : m_descriptions)
            platform::SerialLink::SetDevicePath(description, QString());
        // Closing its input ends it.
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
        // Collects the process after a kill, because a QProcess shouldn't be destroyed while its
        // child runs. If the child has already ended, this returns at once.
        process.waitForFinished(3000);
    }
    QString Log() const
    {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    QString File(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QProcess process;
    QString path;
    QString logPath;

private:
    QStringList m_descriptions;
};

class FastHost : public IK8100Host
{
public:
    void Sleep(int ms) override
    {
        skipped += ms;
        slept += ms;
    }
    // After Sleep(3000) the clock reads 3000 ms more, though no time was spent.
    std::int64_t Ticks() override { return platform::SteadyMilliseconds() + skipped; }
    std::unique_ptr<I_InfoWnd> CreatePopup(const QString& caption) override
    {
        ++popups;
        // The callback keeps a pointer to this host, so the host has to outlive the popups it
        // gives out.
        auto popup = std::make_unique<HeadlessInfoWnd>([this](const HeadlessInfoWnd::Report& report) {
            if (report.kind == HeadlessInfoWnd::Report::Text)
                texts << report.text;
        });
        popup->SetCaption(caption);
        return popup;
    }
    bool PickMemFile(const QString&, QString& path) override
    {
        // An empty memFile acts like a choice that was cancelled.
        path = memFile;
        return !memFile.isEmpty();
    }

    // This one moves the clock. The total in slept is kept apart from it, so resetting that
    // doesn't turn the clock back.
    std::int64_t skipped = 0;
    std::int64_t slept = 0;
    int popups = 0;
    QStringList texts;
    QString memFile;
};
