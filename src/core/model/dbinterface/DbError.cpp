#include "model/dbinterface/DbError.h"

#include "platform/Clock.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

QString FormatLogStamp(const platform::LocalDateTime& time)
{
    return QString::asprintf("%04d/%02d/%02d-%02d.%02d.%02d(%03d) - ", time.year, time.month, time.day,
                             time.hour, time.minute, time.second, time.millisecond);
}

void IDbError::ReportError(const QString& format, const QList<PrintfArg>& values)
{
    QString text = FormatPrintf(FormatLogStamp(platform::CurrentLocalTime()) + format, values);
    if (text.size() > kDbErrorTextMax)
        text.truncate(kDbErrorTextMax);
    ShowError(text);
}

CDbErrorMB::CDbErrorMB(ShowFunction show) : m_show(std::move(show)) {}

void CDbErrorMB::SetShowFunction(ShowFunction show)
{
    m_show = std::move(show);
}

void CDbErrorMB::ShowError(const QString& text)
{
    if (m_show)
        m_show(text, QStringLiteral("Error"));
}

void CDbErrorMB::SetLogFile(const QString&) {}

CDbErrorLogger::CDbErrorLogger() = default;

CDbErrorLogger::~CDbErrorLogger() = default;

void CDbErrorLogger::ShowError(const QString& text)
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    const QString line = text + QStringLiteral("\r\n");
    QByteArray bytes(line.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t unit = line[i].unicode();
        bytes[2 * i] = static_cast<char>(unit & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(unit >> 8);
    }
    m_file->write(bytes);
    CheckSizeLocked();
}

void CDbErrorLogger::SetLogFile(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_path = path;
    ReopenLocked();
}

void CDbErrorLogger::Reopen()
{
    std::lock_guard lock(m_mutex);
    ReopenLocked();
}

void CDbErrorLogger::CheckSize()
{
    std::lock_guard lock(m_mutex);
    CheckSizeLocked();
}

void CDbErrorLogger::ReopenLocked()
{
    m_file.reset();
    if (m_path.isEmpty())
        return;
    // The owner's file only (0600), never reached through a symbolic link; append
    // mode and no buffering: each line is one write at the end of the file, also
    // when another logger shares it.
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    if (file->size() == 0) {
        const char bom[2] = {'\xFF', '\xFE'};
        file->write(bom, 2);
    }
    m_file = std::move(file);
}

void CDbErrorLogger::CheckSizeLocked()
{
    // A full log is moved aside (one old file kept) and a new one begun, so the
    // log of a service that runs for years stays bounded.
    if (!m_file || m_file->size() < kReopenSize)
        return;
    m_file.reset();
    const QString old = m_path + QStringLiteral(".1");
    QFile::remove(old);
    QFile::rename(m_path, old);
    ReopenLocked();
}
