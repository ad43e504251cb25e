#pragma once

// The real program started on an online plant, and the Online tab's buttons
// and check boxes clicked as a user clicks them.

#include "AppTestFolders.h"
#include "AppTestWait.h"
#include "TabClicks.h"
#include "core/collector/ServicePlant.h"
#include "support/DbTestSupport.h"

#include "PVX2014/ProgramParts.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/WQTApp.h"
#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "db/DbRegistry.h"
#include "dbwindow/DBChild.h"
#include "model/DataCell.h"
#include "model/TreeItem.h"
#include "model/dbinterface/StatValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class OnlinePlantProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders.Make());
        RegisterProgramParts(QStringLiteral(PVX_PROGRAM_DIR));
    }
    void TearDown() override
    {
        if (app) {
            QApplication::processEvents();
            EXPECT_EQ(app->ExitInstance(), 0);
        }
        app.reset();
    }

    // The program started with the plant's file on its command line, its
    // frame at 1366x768 and the plant's window found.
    void StartOnThePlant()
    {
        file = GetDbFolder() + QStringLiteral("/Plant.wqd");
        app = std::make_unique<CWQTApp>(QStringList{"PVX2014", "--exit-after-start", file});
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(theMainFrame, nullptr);
        frame = theMainFrame;
        frame->resize(1366, 768);
        QApplication::processEvents();
        window = dynamic_cast<CDBChild*>(frame->FindDbChild(FindRegisteredDb(QStringLiteral("Plant"))));
        ASSERT_NE(window, nullptr);
    }

    void ClickTab(const QString& text)
    {
        ASSERT_TRUE(ClickTabOf(frame->GetRibbon()->findChild<QTabBar*>(), text)) << text.toStdString();
        QApplication::processEvents();
    }
    // The Online tab's button of that command, once it is enabled.
    void ClickOnlineButton(int id)
    {
        ASSERT_NO_FATAL_FAILURE(ClickTab(QStringLiteral("Online")));
        QAction* action = frame->GetRibbon()->FindAction(id);
        QToolButton* shown = nullptr;
        for (QToolButton* button : frame->GetRibbon()->findChildren<QToolButton*>())
            if (button->defaultAction() == action && button->isVisible())
                shown = button;
        ASSERT_NE(shown, nullptr) << id;
        ASSERT_TRUE(WaitUntil([&] { return shown->isEnabled(); }, 10000)) << id;
        QTest::mouseClick(shown, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The Online tab's check box of that text.
    void ClickOnlineCheckBox(const QString& text)
    {
        ASSERT_NO_FATAL_FAILURE(ClickTab(QStringLiteral("Online")));
        QCheckBox* shown = nullptr;
        for (QCheckBox* box : frame->GetRibbon()->findChildren<QCheckBox*>())
            if (box->isVisible() && box->text().remove(QLatin1Char('&')) == text)
                shown = box;
        ASSERT_NE(shown, nullptr) << text.toStdString();
        QTest::mouseClick(shown, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Values written into the plant by another connection, as the service
    // stores what its units measured: count values a second apart.
    testing::AssertionResult StoreValues(TimeValue from, int count, double value) const
    {
        dbtest::RecordingSink sink;
        auto db = dbtest::OpenDbFile(QStringLiteral("Plant"), file, &sink);
        if (!db || !db->TreeRoot)
            return testing::AssertionFailure() << "the plant does not open";
        CDataCell* cell = FindDataCellById(db->TreeRoot.Get(), plant.cellId);
        if (!cell)
            return testing::AssertionFailure() << "no cell " << plant.cellId;
        std::vector<StatValue> values(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            values[size_t(i)].SetTimeValue(from + i * 1000.0);
            values[size_t(i)].Value = value;
            values[size_t(i)].Mark = 1;
        }
        int stored = count;
        if (!db->AppendStatValues(cell, values.data(), stored))
            return testing::AssertionFailure() << "the values are not stored";
        return testing::AssertionSuccess();
    }

    apptest::TestFolders folders;
    ServicePlant plant;
    QString file;
    std::unique_ptr<CWQTApp> app;
    CMainFrame* frame = nullptr;
    CDBChild* window = nullptr;
};
