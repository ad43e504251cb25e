#pragma once

#include "settings/StrManager.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
struct LocalDateTime;
}

// Longest text a formatted report produces (a buffer of 2^20 UTF-16 units with its
// terminating zero); longer texts are cut to this length.
inline constexpr int kDbErrorTextMax = 1048575;

// Local time stamp of log lines and error reports, "2015/03/07-14.05.09(042) - ".
QString FormatLogStamp(const platform::LocalDateTime& time);

// Sink of the database layer's error texts, one per program: message boxes in the
// desktop application, a log file in the collection service. Sinks are made once at
// start-up and live until the program ends; their users do not own them.
class IDbError
{
public:
    // Shows or logs one finished text.
    virtual void ShowError(const QString& text) = 0;

    // Puts the local time stamp in front of the printf-style format, fills in the
    // values (FormatPrintf: a bad format cannot misbehave) and hands the text to
    // ShowError. A finished text that may hold '%' goes in as the value of "%s".
    virtual void ReportError(const QString& format, const QList<PrintfArg>& values = {});

    // The file a logging sink writes into; a sink that does not log ignores it.
    virtual void SetLogFile(const QString& path) = 0;

    // Between the two a logging sink may gather the lines and write them together
    // at the end (pairs nest; any thread). Others show each text at once.
    virtual void BeginLineBatch() {}
    virtual void EndLineBatch() {}

    virtual ~IDbError() = default;
};

// The lines a scope shows through the sink (null: none) are written together as
// it ends: one write for a unit's dozen lines of a pass instead of a dozen.
class DbErrorLineBatch
{
public:
    explicit DbErrorLineBatch(IDbError* sink) : m_sink(sink)
    {
        if (m_sink)
            m_sink->BeginLineBatch();
    }
    ~DbErrorLineBatch()
    {
        if (m_sink)
            m_sink->EndLineBatch();
    }
    DbErrorLineBatch(const DbErrorLineBatch&) = delete;
    DbErrorLineBatch& operator=(const DbErrorLineBatch&) = delete;

private:
    IDbError* m_sink;
};

// The desktop application's sink: each text goes to an owner-less, task-modal
// message box with the caption "Error", the OK button and the error icon. The core
// has no windows, so the box is a function the user interface plugs in; it is called
// on the user-interface thread and returns when the box is closed. Without one the
// text is dropped, as a box that cannot be shown leaves no trace.
class CDbErrorMB : public IDbError
{
public:
    using ShowFunction = std::function<void(const QString& text, const QString& caption)>;

    explicit CDbErrorMB(ShowFunction show = {});

    // Set at start-up, before any database object reports.
    void SetShowFunction(ShowFunction show);

    void ShowError(const QString& text) override;
    void SetLogFile(const QString& path) override;

private:
    ShowFunction m_show;
};

// The collection service's sink: every text becomes one line (text, CR LF) of a
// UTF-16LE log file that starts with the byte-order mark; nothing is read back.
// Without a file (before SetLogFile, or when opening failed) lines are dropped.
// A file that cannot be opened or written is told to the problem handler, if
// any, with the system's reason, once an episode; the lines are dropped all the
// same, and a line the device took only a part of is taken back, so that no
// line is left cut. The episode ends once kWorkedAgainBytes were written whole
// since its last failure (a full disc lets a short line through now and then),
// or when the log is set to another path. The worker, the service's main
// thread and the control handler all write to it, so each line is written
// whole under a lock. A line is written when shown, or inside a line batch when
// the outermost batch ends (or once 64 KiB are gathered), whole lines in one
// write.
class CDbErrorLogger : public IDbError
{
public:
    // The text names the file and says why, e.g. "the log /data/log/JX.log
    // cannot be written: Not a directory".
    using ProblemHandler = std::function<void(const QString& text)>;

    // After each line a file of this size or more is moved aside to "<path>.1"
    // (replacing an older one) and a new file is begun.
    static constexpr qint64 kReopenSize = 104857600;
    static constexpr qint64 kWorkedAgainBytes = 65536;

    CDbErrorLogger();
    ~CDbErrorLogger() override;
    CDbErrorLogger(const CDbErrorLogger&) = delete;
    CDbErrorLogger& operator=(const CDbErrorLogger&) = delete;

    // Writes the text and CR LF, without time stamp (unless SetStampShownLines).
    void ShowError(const QString& text) override;
    // The same line as IDbError's, stamped once.
    void ReportError(const QString& format, const QList<PrintfArg>& values = {}) override;
    // Texts shown directly (not through ReportError: a message the database
    // layer meant for a box) get the time stamp too, so that every line of a
    // log that people read by time has one. Off by default.
    void SetStampShownLines(bool on);
    // Told once when the file cannot be opened or written (and once more only
    // after it worked again in between); called outside the logger's lock, on
    // the thread that wrote.
    void SetProblemHandler(ProblemHandler handler);
    void BeginLineBatch() override;
    void EndLineBatch() override;
    // Stores the path and opens it; the folder must exist, the file is created
    // with mode 0600; a symbolic link at the path is not followed (no file).
    void SetLogFile(const QString& path) override;

    // Opens the file at the stored path: a new or empty file gets the mark FF FE,
    // an existing one is appended to.
    void Reopen();
    // Moves the file aside and begins a new one when it has reached kReopenSize.
    void CheckSize();

private:
    void WriteLine(const QString& text);
    void ReopenLocked();
    void CheckSizeLocked();
    // Writes the gathered lines, then moves a full file aside.
    void WriteGatheredLocked();
    // Writes bytes at the end of the file; ends[i] are the offsets in bytes
    // where its whole pieces (lines, the mark) end. False (noted) when not all
    // went; the piece cut short is taken back off the file.
    bool WriteWholeLocked(const QByteArray& bytes, const std::vector<qsizetype>& ends);
    // A failure to open or write (reason: the system's text), kept for the
    // handler when it is the first of its episode.
    void NoteProblemLocked(const QString& reason);
    void NoteWrittenLocked(qint64 bytes);
    // Hands a noted problem to the handler; after the lock is released.
    void TellProblem();
    void CloseLocked();

    std::mutex m_mutex;
    int m_fd = -1;
    QString m_path;
    // The file's size as this logger knows it: read at opening and again after
    // every kSizeRereadBytes written (another logger may share the file), and
    // counted in between, so that no line asks the system for it.
    static constexpr qint64 kSizeRereadBytes = 1048576;
    qint64 m_size = 0;
    qint64 m_sizeRead = 0;
    int m_batches = 0;
    QByteArray m_gathered;
    std::vector<qsizetype> m_gatheredEnds; // where each gathered line ends
    bool m_needsMark = false; // the file is new and its mark could not be written yet
    bool m_stampShown = false;
    ProblemHandler m_problemHandler;
    bool m_problemTold = false;
    qint64 m_workedSince = 0; // bytes written whole since the told problem
    QString m_problem; // noted, not handed out yet
};
