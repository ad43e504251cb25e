#include "model/dbinterface/DbError.h"

#include "platform/Clock.h"

#include <QByteArray>
#include <QFile>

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
    // Append mode and no buffering: each line is one write at the end of the file,
    // also when another logger shares it.
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    if (file->size() == 0) {
        const char bom[2] = {'\xFF', '\xFE'};
        file->write(bom, 2);
    }
    m_file = std::move(file);
}

void CDbErrorLogger::CheckSizeLocked()
{
    // Reaching the size only reopens the same file; the log keeps growing.
    if (m_file && m_file->size() >= kReopenSize)
        ReopenLocked();
}
