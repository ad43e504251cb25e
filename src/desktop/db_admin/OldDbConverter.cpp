#include "db_admin/OldDbConverter.h"

#include "db/DbOpen.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/DbAdminTexts.h"
#include "db_admin/PvxDb.h"
#include "db_server/PvxMdbSrv.h"
#include "model/dbinterface/StrDb.h"
#include "common/DataPaths.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/I_Db.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {

// Takes the error texts of the database layer while the worker runs: they
// join the conversion log instead of reaching message boxes off the
// user-interface thread.
class ConversionLogSink : public IDbError
{
public:
    void ShowError(const QString& text) override { AppendConversionLog(text); }
    void SetLogFile(const QString&) override {}
};

std::uint32_t ConversionWorker(ProgressState* state)
{
    ConvertOldDatabase(static_cast<CPVX_DB*>(state->owner), reinterpret_cast<I_Db*>(state->parameter));
    return 0;
}

} // namespace

bool CPVX_DB::Convert(I_Db* target)
{
    m_result = 0;
    m_failureText.clear();
    m_targetDeleted = false;
    ClearConversionLog();
    if (!target)
        return false;
    ConversionLogSink workerSink;
    IDbError* const ownSink = m_sink;
    IDbError* const targetSink = target->ErrorSink;
    m_sink = &workerSink;
    target->ErrorSink = &workerSink;
    RunTask(&ConversionWorker, this, QStringLiteral("Conversion"), reinterpret_cast<quintptr>(target));
    m_sink = ownSink;
    target->ErrorSink = targetSink;
    // The connection is not kept beyond the conversion. One that never came
    // about is no error to tell the user about.
    if (IsConnected())
        Disconnect();

    if (!m_failureText.isEmpty()) {
        const QString text =
            m_targetDeleted ? m_failureText + QLatin1Char('\n') + g_strOpenDbDlg.ImportTargetDeleted : m_failureText;
        if (IDbOpenPrompts* prompts = GetDbOpenPrompts())
            prompts->ShowMessage(text, QString(), IDbOpenPrompts::Icon::None, false);
        else if (m_sink)
            m_sink->ShowError(text);
    }
    if (!GetConversionLog().isEmpty()) {
        const QString path = WriteConversionLog(QDir::cleanPath(GetTempFolder()));
        if (!path.isEmpty())
            ShowConversionLog(path);
    }
    return m_result == 1;
}

bool CPVX_DB::SortsRowsItself() const
{
    return true;
}

std::unique_ptr<CPVX_MDB_SRV> CPVX_DB::CreateServiceReader(IDbError* sink) const
{
    return std::make_unique<CPVX_MDB_SRV>(sink);
}

void ConvertOldDatabase(CPVX_DB* reader, I_Db* target)
{
    if (!reader || !target)
        return;
    COldDbConverter converter(*reader, *target);
    converter.Run();
}

COldDbConverter::COldDbConverter(CPVX_DB& reader, I_Db& target) : m_reader(reader), m_target(target) {}

COldDbConverter::~COldDbConverter() = default;

void COldDbConverter::ShowStage(const QString& format, int index, int count)
{
    // A row's store failure is told with what its database said meanwhile.
    m_storeMark = GetConversionLog().size();
    m_reader.FormatProgressText(QString(format).replace(QStringLiteral("%d/%d"), QStringLiteral("%1/%2"))
                                    .arg(index)
                                    .arg(count));
    m_reader.SetProgress(count > 0 ? double(index) * 100.0 / double(count) : 0.0);
}

void COldDbConverter::CommitAndBegin()
{
    if (m_transaction && m_target.IsInTransaction() && !m_transaction->CommitAndRestart())
        StoreFailed(QStringLiteral("Cannot store the import"), nullptr);
}

void COldDbConverter::FailEnd(const QString& text, const QString& reason)
{
    // The new database is of no use half made: it goes, and the caller takes
    // it out of the registry. The log has the text after the lines of its reason.
    AppendConversionLog(text);
    m_transaction.reset();
    // Branches of rows the stopped stages never placed into the target's tree
    // are the conversion's own; those in the tree go with it.
    std::set<I_DB_TreeItem*> loose;
    for (olddb::TreeRow& row : m_treeRows) {
        if (I_DB_TreeItem* top = row.branch) {
            while (top->Parent)
                top = top->Parent;
            if (top != m_target.TreeRoot.Get())
                loose.insert(top);
        }
        row.branch = nullptr;
        std::fill(std::begin(row.channelBranch), std::end(row.channelBranch), nullptr);
    }
    for (I_DB_TreeItem* top : loose)
        delete top;
    m_target.Close();
    const bool deleted = m_target.DeleteDatabase(nullptr);
    m_reader.SetFailure(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason, deleted);
    m_reader.SetResult(0);
    m_service.reset();
}

QString COldDbConverter::LogSince(qsizetype mark)
{
    // The user gets the driver's words: without the sink's time stamp, the
    // diagnostic's state codes and the wrapper's own lines about the statement.
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}-\\d{2}\\.\\d{2}\\.\\d{2}\\(\\d{3}\\) - "));
    static const QRegularExpression diagnostic(QStringLiteral("^Msg \\d+ Status : <[^>]*> Error<-?\\d+> \\| "));
    QStringList lines;
    const QStringList& log = GetConversionLog();
    for (qsizetype i = std::max<qsizetype>(0, mark); i < log.size(); ++i) {
        const QString line = QString(log[i]).remove(stamp).remove(diagnostic).trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("DBase :"), Qt::CaseInsensitive))
            continue;
        if (!lines.contains(line))
            lines << line;
    }
    // The mdbtools driver's word for a missing table or column says nothing
    // once the table or column is named.
    if (std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("The table ")); }))
        lines.removeAll(QStringLiteral("Couldn't parse SQL"));
    return lines.join(QLatin1Char('\n'));
}

bool COldDbConverter::StoreFailed(const QString& what, const I_DB_TreeItem* item)
{
    if (m_stopText.isEmpty()) {
        m_stopText = item ? QStringLiteral("%1 %2").arg(what, item->GetPath(false)) : what;
        // The database's own words were logged by its error sink.
        m_stopReason = LogSince(m_storeMark);
    }
    return false;
}

bool COldDbConverter::ReadFailed(const QString& what, qsizetype mark)
{
    if (m_stopText.isEmpty()) {
        m_stopText = what;
        m_stopReason = LogSince(mark);
    }
    return false;
}

olddb::TreeRow* COldDbConverter::FindTreeRow(int id)
{
    const auto it = m_treeMap.find(id);
    return it == m_treeMap.end() ? nullptr : &m_treeRows[it->second];
}

void COldDbConverter::Run()
{
    // Without its tree the new database could take nothing; that is no success.
    if (!m_target.EnsureOpen(false, nullptr) || !m_target.TreeRoot) {
        FailEnd(g_strDb.FailToConnect);
        return;
    }
    m_reader.ChooseDriver();
    qsizetype mark = GetConversionLog().size();
    if (!m_reader.Connect(m_reader.GetConnectionString(), nullptr, 1)) {
        FailEnd(QStringLiteral("Cannot connect database file"), LogSince(mark));
        return;
    }
    // No sink: a service database that cannot be read is one log line, not
    // a line per ODBC diagnostic.
    m_service = m_reader.CreateServiceReader(nullptr);
    if (!m_reader.GetServicePath().isEmpty() && !m_service->ConnectFile(m_reader.GetServicePath()))
        AppendConversionLog(QStringLiteral("Cannot connect service database"));

    // Everything but the measured data is read before anything is written, so
    // that a file without the old tables or columns leaves nothing behind.
    bool tableRead = false;
    mark = GetConversionLog().size();
    if (!olddb::ReadTreeRows(m_reader, m_treeRows, tableRead)) {
        FailEnd(QStringLiteral("Cannot read tree.. Not a PVX database?"), LogSince(mark));
        return;
    }
    mark = GetConversionLog().size();
    if (!olddb::ReadCellRows(m_reader, m_cellRows, tableRead) && !tableRead) {
        FailEnd(QStringLiteral("Cannot read Data Cells.. "), LogSince(mark));
        return;
    }
    if (!ReadDataKeys()) {
        FailEnd(m_stopText, m_stopReason);
        return;
    }

    for (std::size_t i = 0; i < m_treeRows.size(); ++i) {
        olddb::TreeRow& row = m_treeRows[i];
        ++row.Ident;
        ++row.ParentId;
        m_treeMap[row.Ident] = i;
        row.branch = new CBranch(&m_target, nullptr, kBranchPlain);
        row.branch->Name = row.Name;
    }
    for (olddb::CellRow& row : m_cellRows)
        ++row.TreeId;
    {
        std::vector<SeverityRec> severities;
        m_limitsPossible = m_target.GetSeverities(severities).size() >= 3;
    }

    m_transaction = std::make_unique<CDbTransaction>(&m_target);
    const int treeCount = int(m_treeRows.size());
    for (int i = 0; i < treeCount && !Stopped(); ++i) {
        ShowStage(QStringLiteral("Tree... %d/%d"), i, treeCount);
        if (i % 100 == 0)
            CommitAndBegin();
        ConvertTreeRow(m_treeRows[std::size_t(i)]);
    }
    if (!Stopped() && !SaveTree(m_target.TreeRoot.Get()))
        StoreFailed(QStringLiteral("Cannot store the tree"), nullptr);
    if (!Stopped())
        CommitAndBegin();

    const int cellCount = int(m_cellRows.size());
    for (int i = 0; i < cellCount && !Stopped(); ++i) {
        ShowStage(QStringLiteral("Cell... %d/%d"), i, cellCount);
        if (i % 100 == 0)
            CommitAndBegin();
        ConvertCellRow(m_cellRows[std::size_t(i)]);
    }
    // The bands are with their cells now.
    m_bands.clear();
    for (int i = 0; i < treeCount && !Stopped(); ++i) {
        ShowStage(QStringLiteral("Tree stage2... %d/%d"), i, treeCount);
        ConvertTreeRowStage2(m_treeRows[std::size_t(i)]);
    }
    if (!Stopped())
        CommitAndBegin();

    if (!Stopped())
        ConvertData();
    if (!Stopped())
        CommitAndBegin();

    double from = 0.0;
    for (int i = 0; i < cellCount && !Stopped(); ++i) {
        olddb::CellRow& row = m_cellRows[std::size_t(i)];
        if (!row.cell)
            continue;
        ShowStage(QStringLiteral("Alarms evaluation... %d/%d"), i, cellCount);
        const double to = double(i) * 100.0 / double(cellCount);
        row.cell->EvaluateAlarms(m_reader.GetInfoWnd(), from, to);
        // The bands and limit packs given in the cell stage are stored with it.
        if (!row.cell->SaveToDb())
            StoreFailed(QStringLiteral("Cannot store"), row.cell);
        from = to;
    }
    if (!Stopped() && m_transaction && !m_transaction->Commit())
        StoreFailed(QStringLiteral("Cannot store the import"), nullptr);
    if (Stopped()) {
        FailEnd(m_stopText, m_stopReason);
        return;
    }
    m_transaction.reset();
    // The user's bearing library changes only once the whole import is stored.
    if (!m_bearings.empty())
        MergeBearings();

    m_treeRows.clear();
    m_cellRows.clear();
    m_reader.SetResult(1);
    m_treeMap.clear();
    m_pictures.clear();
    m_bearings.clear();
    m_service.reset();
}
