#pragma once

// What the database window's widget tests over the generated sample share: a
// fresh copy of the sample opened as the program opens it, tree items found by
// their names, the wait for a graph window's pass, and where pictures go.

#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "graph_windows/GraphWnd.h"
#include "model/TreeItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <memory>
#include <thread>
#include <vector>

namespace dbwindowtest {

inline const QString kSampleName = QStringLiteral("PVX_2014");

// The item at that path of names below the root, null when there is none.
inline I_DB_TreeItem* FindItem(I_DB_TreeItem* root, const QStringList& path)
{
    I_DB_TreeItem* item = root;
    for (const QString& name : path) {
        I_DB_TreeItem* next = nullptr;
        for (I_DB_TreeItem* child : item ? item->GetChildren() : std::vector<I_DB_TreeItem*>()) {
            if (!next && child->GetName() == name)
                next = child;
        }
        item = next;
    }
    return item;
}

// Until the worker finished its pass (stage 6 reached, idle), the queued
// messages delivered; false after the limit.
inline bool WaitIdle(CGraphWnd* window)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QCoreApplication::processEvents();
        if (window->GetReachedStage() == 6 && window->GetState() <= 1) {
            QCoreApplication::processEvents();
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}

// The picture's path in PVX_RENDER_DIR, else in the fallback folder.
inline QString RenderPath(const QString& fallbackDir, const QString& name)
{
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
    return (dir.isEmpty() ? fallbackDir : dir) + "/" + name;
}

// The sample database copied into the test's folder and opened with its tree.
// Fixtures call SetUp through ASSERT_NO_FATAL_FAILURE before their own set-up.
class SampleDbTest : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        copy = tmp.path() + "/sample.wqd";
        ASSERT_TRUE(QFile::copy(QStringLiteral(PVX_PROGRAM_DIR) + "/data/demoDbBckp.wqd", copy));
        db = dbtest::OpenDbFile(kSampleName, copy, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->TreeRoot);
    }

    QString copy;
    std::unique_ptr<DB_SQLite> db;
};

} // namespace dbwindowtest
