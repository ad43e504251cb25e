#include "model/dbinterface/DbError.h"

#include "platform/Clock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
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
    CloseLocked();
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

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const QByteArray kMark("\xFF\xFE", 2);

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
        if (m_fd < 0)
            return;
        AppendUtf16Le(m_gathered, text);
        AppendUtf16Le(m_gathered, QStringLiteral("\r\n"));
        m_gatheredEnds.push_back(m_gathered.size());
        if (m_batches == 0 || m_gathered.size() >= kGatherLimit)
            WriteGatheredLocked();
    }
    TellProblem();
}

void CDbErrorLogger::NoteProblemLocked(const QString& reason)
{
    m_workedSince = 0;
    if (m_problemTold)
        return;
    m_problemTold = true;
    m_problem = QStringLiteral("the log %1 cannot be written: %2").arg(m_path, reason);
}

void CDbErrorLogger::NoteWrittenLocked(qint64 bytes)
{
    if (!m_problemTold)
        return;
    m_workedSince += bytes;
    if (m_workedSince >= kWorkedAgainBytes)
        m_problemTold = false;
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

bool CDbErrorLogger::WriteWholeLocked(const QByteArray& bytes, const std::vector<qsizetype>& ends)
{
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without a reason is a full device too.
        error = n < 0 ? errno : ENOSPC;
        break;
    }
    if (done == bytes.size()) {
        m_size += done;
        NoteWrittenLocked(done);
        return true;
    }
    // The pieces the device took whole stay; the one it cut is taken back, as
    // long as nobody has written behind it (the file still ends with it).
    qsizetype whole = 0;
    for (const qsizetype end : ends) {
        if (end > done)
            break;
        whole = end;
    }
    if (done > whole) {
        const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        struct stat st {};
        if (at >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size == at && ::ftruncate(m_fd, at - (done - whole)) == 0)
            done = whole;
    }
    m_size += done;
    NoteProblemLocked(SystemReason(error));
    return false;
}

void CDbErrorLogger::WriteGatheredLocked()
{
    if (m_gathered.isEmpty())
        return;
    if (m_fd >= 0) {
        if (m_needsMark && WriteWholeLocked(kMark, {kMark.size()}))
            m_needsMark = false;
        if (!m_needsMark)
            WriteWholeLocked(m_gathered, m_gatheredEnds);
    }
    m_gathered.clear();
    m_gatheredEnds.clear();
    CheckSizeLocked();
}

void CDbErrorLogger::SetLogFile(const QString& path)
{
    {
        std::lock_guard lock(m_mutex);
        // Another file: its trouble is a new one.
        if (path != m_path) {
            m_problemTold = false;
            m_workedSince = 0;
        }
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

void CDbErrorLogger::CloseLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CDbErrorLogger::ReopenLocked()
{
    // Lines gathered before belong to the file they were shown for.
    if (m_fd >= 0 && !m_gathered.isEmpty() && (!m_needsMark || WriteWholeLocked(kMark, {kMark.size()})))
        WriteWholeLocked(m_gathered, m_gatheredEnds);
    m_gathered.clear();
    m_gatheredEnds.clear();
    CloseLocked();
    m_size = m_sizeRead = 0;
    m_needsMark = false;
    if (m_path.isEmpty())
        return;
    // The owner's file only (0600), never reached through a symbolic link; append
    // mode: each line, or a batch of whole lines, is one write at the end of the
    // file, also when another logger shares it.
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        NoteProblemLocked(SystemReason(errno));
        return;
    }
    m_fd = fd;
    struct stat st {};
    m_size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    if (m_size == 0) {
        // A new file's mark; on a full device it goes before its first line.
        m_needsMark = !WriteWholeLocked(kMark, {kMark.size()});
    }
    m_sizeRead = m_size;
}

void CDbErrorLogger::CheckSizeLocked()
{
    // A full log is moved aside (one old file kept) and a new one begun, so the
    // log of a service that runs for years stays bounded.
    if (m_fd < 0)
        return;
    if (m_size - m_sizeRead >= kSizeRereadBytes || m_size >= kReopenSize) {
        struct stat st {};
        if (::fstat(m_fd, &st) == 0)
            m_size = qint64(st.st_size);
        m_sizeRead = m_size;
    }
    if (m_size < kReopenSize)
        return;
    CloseLocked();
    const QString old = m_path + QStringLiteral(".1");
    QFile::remove(old);
    QFile::rename(m_path, old);
    ReopenLocked();
}
