#pragma once

// A new plant database with a saved root, the measured items of the transfer
// fixtures script and the script's read-back of stored values.

#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "analyser/k6200/DataBuffer.h"
#include "analyser/k6200/MeasItem.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "platform/InfoWnd.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline QString TransferScript() { return QStringLiteral(PVX_TRANSFER_FIXTURES "/transfer_fixtures.py"); }

// The script's JSON output (null document when it failed; its error text in error).
inline QJsonDocument RunTransferScript(const QStringList& args, QString* error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{TransferScript()} + args);
    // A timeout of two minutes and a non-zero exit code are both treated as failure. Output that
    // is not valid JSON also gives a null document, but then error stays untouched.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError());
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

// Counts commits, to see the batches of a long store; refuses to save the
// branch or cell named failSave.
class CountingDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    bool CommitTransaction() override
    {
        // Counted before the base class runs, so a commit that fails is included as well.
        ++commits;
        return DB_SQLite::CommitTransaction();
    }
    bool SaveTreeItem(CBranch* branch) override
    {
        // An empty failSave refuses nothing. On a name match the base class is not called, so the
        // refused branch is never written.
        return (failSave.isEmpty() || branch->Name != failSave) && DB_SQLite::SaveTreeItem(branch);
    }
    bool SaveCellRow(CDataCell* cell) override
    {
        return (failSave.isEmpty() || cell->Name != failSave) && DB_SQLite::SaveCellRow(cell);
    }
    int commits = 0;
    QString failSave;
};

// Texts and positions shown, in call order.
class RecordingInfo : public I_InfoWnd
{
public:
    void SetText(const QString& text) override { texts << text; }
    void SetProgress(double percent) override { positions.push_back(percent); }
    QStringList texts;
    std::vector<double> positions;
};

class TransferDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_items = new QTemporaryDir;
        QString error;
        // Runs once per suite because the items are shared. The error text is kept for SetUp,
        // which fails every test with it.
        RunTransferScript({QStringLiteral("make"), s_items->path()}, &error);
        s_error = new QString(error);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the generated items from disk.
        delete s_items;
        delete s_error;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_error->isEmpty()) << s_error->toStdString();
        path = dir.filePath(QStringLiteral("plant.wqd"));
        {
            // The file is created and closed by a separate object first, so that db opens an
            // existing plant the regular way.
            DB_SQLite maker(QStringLiteral("Plant"), &sink);
            ASSERT_TRUE(maker.CreateDbFile(path));
            maker.CSqliteDb::Close();
        }
        db = std::make_unique<CountingDb>(QStringLiteral("Plant"), &sink);
        db->SetDbFilePath(path);
        int code = 0;
        ASSERT_TRUE(db->Open(code, false, nullptr)) << code;
        auto* root = new CBranch(db.get(), nullptr, 0);
        root->Name = QStringLiteral("Plant");
        // Cells are attached to TreeRoot, so the root must be saved and in place before a test
        // body runs.
        ASSERT_TRUE(db->SaveTreeItem(root));
        ASSERT_TRUE(db->TreeRoot);
    }
    void TearDown() override
    {
        // The tree is freed while the database is still open.
        db->FreeTree();
        db->Close();
    }

    static QString ItemsFolder() { return s_items->path(); }

    // A saved cell of that kind and unit under the root.
    CDataCell* Cell(int kind, UnitDesc unit, const QString& name = QStringLiteral("cell"))
    {
        CDataCell* cell = CreateDataCell(kind, db.get(), db->TreeRoot.Get());
        if (!cell)
            return nullptr;
        cell->Name = name;
        cell->SetUnit(unit);
        db->TreeRoot.Get()->AddChild(cell);
        // A failed save is reported but the cell is still returned.
        EXPECT_TRUE(db->SaveCellRow(cell));
        return cell;
    }

    // A measurement definition of that item number and type in unit.
    template <class Edit>
    static std::unique_ptr<k6200::MeasItem> Definition(uint32_t item, uint32_t type, UnitDesc unit, Edit edit)
    {
        auto definition = std::make_unique<k6200::MeasItem>();
        definition->InitLevel(3);
        definition->SetItemNumber(item);
        k6200::MeasParams params;
        params.SetType(type);
        params.SetUnit(unit);
        // The edit runs after type and unit are set, so it can override both, and before the
        // parameters go into the definition.
        edit(params);
        definition->SetParams(params);
        return definition;
    }
    static std::unique_ptr<k6200::MeasItem> Definition(uint32_t item, uint32_t type, UnitDesc unit)
    {
        return Definition(item, type, unit, [](k6200::MeasParams&) {});
    }
    static std::unique_ptr<k6200::DataBuffer> Opened(k6200::MeasItem& definition)
    {
        auto buffer = k6200::DataBuffer::CreateDataBuffer(&definition);
        EXPECT_TRUE(buffer && buffer->Open(ItemsFolder()));
        // The null check keeps a missing buffer from being dereferenced, since the expectation
        // above does not stop the test.
        EXPECT_TRUE(!buffer || buffer->GetRecordCount() > 0) << definition.GetItemNumber() << " in " << ItemsFolder().toStdString();
        return buffer;
    }

    // The cell's stored records or static values as the script reads them.
    QJsonArray Stored(const char* what, const CDataCell* cell)
    {
        QString error;
        // The script opens the file from another process, so it sees committed data only.
        const QJsonDocument doc =
            RunTransferScript({QLatin1String(what), path, QString::number(cell->ID)}, &error);
        EXPECT_TRUE(doc.isArray()) << error.toStdString();
        return doc.array();
    }

    static QTemporaryDir* s_items;
    static QString* s_error;
    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    // Declared last and therefore destroyed first, while the sink it points to and the folder
    // holding its file still exist.
    std::unique_ptr<CountingDb> db;
};
// Defined inline so that several test sources can include this header.
inline QTemporaryDir* TransferDb::s_items = nullptr;
inline QString* TransferDb::s_error = nullptr;
