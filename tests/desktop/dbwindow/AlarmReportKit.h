#pragma once

// The sample's alarm report opened on the report page of the real main frame
// as a user opens it: the tree's root clicked, Report tab > Report > Alarms.

#include "RealProgramKit.h"
#include "TabClicks.h"

#include "pages/GraphPane.h"
#include "pages/GraphTabCtrl.h"
#include "pages/reports/HTMLTab.h"

#include <QCoreApplication>
#include <QStringList>
#include <QToolButton>

namespace reporttest {

// Before the application object, as the program's own start does: the HTML
// views share GL contexts; the engine runs without its sandbox (CI runs as root).
inline const bool kEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// The shown ribbon button of that text that opens a menu.
inline QToolButton* MenuButton(CMyMFCRibbonBar* ribbon, const QString& text)
{
    for (QToolButton* button : ribbon->findChildren<QToolButton*>())
        if (button->isVisible() && button->menu() && realprogram::PlainText(button->text()) == text)
            return button;
    return nullptr;
}

// The report page once its document is made; `answered` gets the questions the
// report asked on its way, answered as offered.
inline testing::AssertionResult OpenAlarmReport(realprogram::RealProgram& program, HTMLTab*& page,
                                                QStringList& answered)
{
    const std::vector<I_TreeItem*> items = program.AllTreeItems();
    if (items.empty())
        return testing::AssertionFailure() << "no tree items";
    if (!program.ClickTreeItem(items.front()))
        return testing::AssertionFailure() << "the root could not be clicked";
    QTabBar* tabs = program.Ribbon()->findChild<QTabBar*>();
    if (!ClickTabOf(tabs, QStringLiteral("Report")))
        return testing::AssertionFailure() << "no Report tab";
    QApplication::processEvents();
    QToolButton* report = MenuButton(program.Ribbon(), QStringLiteral("Report"));
    if (!report)
        return testing::AssertionFailure() << "no Report button";
    {
        realprogram::ModalAnswerer answer;
        realprogram::MenuPicker picker({QStringLiteral("Alarms")});
        picker.Arm();
        QTest::mousePress(report, Qt::LeftButton, {}, QPoint(report->width() / 2, report->height() / 4));
        QTest::mouseRelease(report, Qt::LeftButton, {}, QPoint(report->width() / 2, report->height() / 4));
        if (!realprogram::WaitUntil([&] { return picker.Finished(); }, 5000))
            return testing::AssertionFailure() << "the menu was not walked";
        if (!picker.Error().isEmpty())
            return testing::AssertionFailure() << picker.Error().toStdString();
        QApplication::processEvents();
        answered = answer.answered;
    }
    page = program.DbWindow()->GetGraphPane()->GetTabCtrl()->FindReportTab();
    if (!page)
        return testing::AssertionFailure() << "no report page";
    if (!realprogram::WaitUntil([&] { return !page->IsBusy() && !page->Document().IsEmpty(); }))
        return testing::AssertionFailure() << "busy " << page->IsBusy() << ", empty " << page->Document().IsEmpty();
    return testing::AssertionSuccess();
}

} // namespace reporttest
