/*
 * Collects log lines in one process-wide list, writes them to a text file on request and hands a
 * file's path to the registered viewer.
 */
#include "db_admin/ConversionLog.h"

#include "platform/CodePage.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList g_log;
ConversionLogViewer g_viewer;

} // namespace

void ClearConversionLog()
{
    g_log.clear();
}

void AppendConversionLog(const QString& line)
{
    g_log << line;
}

const QStringList& GetConversionLog()
{
    return g_log;
}

QString WriteConversionLog(const QString& folder)
{
    const QString path = folder + QStringLiteral("/convlog.txt");
    QByteArray text("CONVERION LOG\r\n");
    for (const QString& line : g_log)
        text += platform::WideToMultiByte(line, platform::CP_ACP) + "\r\n";
    const QByteArray name = QFile::encodeName(path);
    // The mode given here applies only when the file is created.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString();
    // An older file of ours may have had wider rights.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype written = 0;
    // write may take fewer bytes than asked, so each round goes on from written; an error or a
    // zero count ends the loop.
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n <= 0)
            ok = false;
        else
            written += n;
    }
    // close can report a late write error, so its failure also gives an empty path.
    if (::close(fd) != 0)
        ok = false;
    return ok ? path : QString();
}

void SetConversionLogViewer(ConversionLogViewer viewer)
{
    g_viewer = std::move(viewer);
}

void ShowConversionLog(const QString& path)
{
    if (g_viewer)
        g_viewer(path);
}
