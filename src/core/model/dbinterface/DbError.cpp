#include "model/dbinterface/DbError.h"

#include "platform/Clock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// value in decimal, zero-padded to width digits (more when it needs more),
// written at out; returns the end.
char16_t* PutPadded(char16_t* out, int value, int width)
{
    char16_t digits[12];
    int n = 0;
    for (unsigned v = unsigned(value); v != 0 || n == 0; v /= 10)
        digits[n++] = char16_t(u'0' + v % 10);
    for (int i = n; i < width; ++i)
        *out++ = u'0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

QString FormatLogStamp(const platform::LocalDateTime& time)
{
    // Every log line starts with one: formatted by hand, a tenth of the printf's
    // work ("%04d/%02d/%02d-%02d.%02d.%02d(%03d) - ", which still takes a
    // negative field).
    struct Field
    {
        int value;
        int width;
        const char* after;
    };
    const Field fields[] = {{time.year, 4, "/"},   {time.month, 2, "/"},  {time.day, 2, "-"},
                            {time.hour, 2, "."},   {time.minute, 2, "."}, {time.second, 2, "("},
                            {time.millisecond, 3, ") - "}};
    for (const Field& field : fields) {
        if (field.value < 0)
            return QString::asprintf("%04d/%02d/%02d-%02d.%02d.%02d(%03d) - ", time.year, time.month, time.day,
                                     time.hour, time.minute, time.second, time.millisecond);
    }
    // Into one buffer and one text: appending field by field cost more than the
    // digits themselves.
    char16_t buffer[96];
    char16_t* at = buffer;
    for (const Field& field : fields) {
        at = PutPadded(at, field.value, field.width);
        for (const char* c = field.after; *c; ++c)
            *at++ = char16_t(*c);
    }
    return QString::fromUtf16(buffer, at - buffer);
}

namespace {

QString StampedReport(const QString& format, const QList<PrintfArg>& values)
{
    // The stamp holds no '%': put in front of the formatted text, the formatter
    // need not walk it.
    QString text = FormatLogStamp(platform::CurrentLocalTime()) + FormatPrintf(format, values);
    if (text.size() > kDbErrorTextMax)
        text.truncate(kDbErrorTextMax);
    return text;
}

} // namespace

void IDbError::ReportError(const QString& format, const QList<PrintfArg>& values)
{
    ShowError(StampedReport(format, values));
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

CDbErrorLogger::~CDbErrorLogger()
{
    std::lock_guard lock(m_mutex);
    WriteGatheredLocked();
}

namespace {

constexpr qsizetype kGatherLimit = 65536;

void AppendUtf16Le(QByteArray& bytes, const QString& text)
{
    const qsizetype at = bytes.size();
    bytes.resize(at + text.size() * 2);
    char* out = bytes.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        out[2 * i] = static_cast<char>(unit & 0xFF);
        out[2 * i + 1] = static_cast<char>(unit >> 8);
    }
}

} // namespace

void CDbErrorLogger::ShowError(const QString& text)
{
    bool stamp = false;
    {
        std::lock_guard lock(m_mutex);
        stamp = m_stampShown;
    }
    if (!stamp) {
        WriteLine(text);
        return;
    }
    QString stamped = FormatLogStamp(platform::CurrentLocalTime()) + text;
    if (stamped.size() > kDbErrorTextMax)
        stamped.truncate(kDbErrorTextMax);
    WriteLine(stamped);
}

void CDbErrorLogger::ReportError(const QString& format, const QList<PrintfArg>& values)
{
    WriteLine(StampedReport(format, values));
}

void CDbErrorLogger::SetStampShownLines(bool on)
{
    std::lock_guard lock(m_mutex);
    m_stampShown = on;
}

void CDbErrorLogger::SetProblemHandler(ProblemHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_problemHandler = std::move(handler);
}

void CDbErrorLogger::WriteLine(const QString& text)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_file)
            return;
        AppendUtf16Le(m_gathered, text);
        AppendUtf16Le(m_gathered, QStringLiteral("\r\n"));
        if (m_batches == 0 || m_gathered.size() >= kGatherLimit)
            WriteGatheredLocked();
    }
    TellProblem();
}

void CDbErrorLogger::NoteProblemLocked(const QString& reason)
{
    if (m_problemTold)
        return;
    m_problemTold = true;
    m_problem = QStringLiteral("the log %1 cannot be written: %2").arg(m_path, reason);
}

void CDbErrorLogger::TellProblem()
{
    QString problem;
    ProblemHandler handler;
    {
        std::lock_guard lock(m_mutex);
        problem = std::exchange(m_problem, QString());
        handler = m_problemHandler;
    }
    if (!problem.isEmpty() && handler)
        handler(problem);
}

void CDbErrorLogger::BeginLineBatch()
{
    std::lock_guard lock(m_mutex);
    ++m_batches;
}

void CDbErrorLogger::EndLineBatch()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_batches > 0 && --m_batches == 0)
            WriteGatheredLocked();
    }
    TellProblem();
}

void CDbErrorLogger::WriteGatheredLocked()
{
    if (m_gathered.isEmpty())
        return;
    if (m_file) {
        const qint64 written = m_file->write(m_gathered);
        if (written > 0)
            m_size += written;
        if (written == m_gathered.size())
            NoteWorkedLocked();
        else
            NoteProblemLocked(m_file->errorString());
    }
    m_gathered.clear();
    CheckSizeLocked();
}

void CDbErrorLogger::SetLogFile(const QString& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_path = path;
        ReopenLocked();
    }
    TellProblem();
}

void CDbErrorLogger::Reopen()
{
    {
        std::lock_guard lock(m_mutex);
        ReopenLocked();
    }
    TellProblem();
}

void CDbErrorLogger::CheckSize()
{
    {
        std::lock_guard lock(m_mutex);
        CheckSizeLocked();
    }
    TellProblem();
}

void CDbErrorLogger::ReopenLocked()
{
    // Lines gathered before belong to the file they were shown for.
    if (m_file && !m_gathered.isEmpty())
        m_file->write(m_gathered);
    m_gathered.clear();
    m_file.reset();
    m_size = m_sizeRead = 0;
    if (m_path.isEmpty())
        return;
    // The owner's file only (0600), never reached through a symbolic link; append
    // mode and no buffering: each line, or a batch of whole lines, is one write at
    // the end of the file, also when another logger shares it.
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        NoteProblemLocked(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        NoteProblemLocked(file->errorString());
        ::close(fd);
        return;
    }
    NoteWorkedLocked();
    m_size = file->size();
    if (m_size == 0) {
        const char bom[2] = {'\xFF', '\xFE'};
        if (file->write(bom, 2) == 2)
            m_size = 2;
    }
    m_sizeRead = m_size;
    m_file = std::move(file);
}

void CDbErrorLogger::CheckSizeLocked()
{
    // A full log is moved aside (one old file kept) and a new one begun, so the
    // log of a service that runs for years stays bounded.
    if (!m_file)
        return;
    if (m_size - m_sizeRead >= kSizeRereadBytes || m_size >= kReopenSize)
        m_size = m_sizeRead = m_file->size();
    if (m_size < kReopenSize)
        return;
    m_file.reset();
    const QString old = m_path + QStringLiteral(".1");
    QFile::remove(old);
    QFile::rename(m_path, old);
    ReopenLocked();
}
