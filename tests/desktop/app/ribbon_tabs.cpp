// The ribbon makes a tab's buttons when the tab is first shown: until then its
// commands are actions only, and what was done to them meanwhile (triggered,
// disabled, checked, drop-downs filled or emptied, pictures changed) shows on
// the buttons once the tab is opened by a click.
#include "app/IconTheme.h"
#include "app/RibbonBar.h"
#include "app/RibbonLayout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kGraphTab = 1;
constexpr int kPeakJump = 33236;  // a large button of the Graph tab
constexpr int kCursorLock = 33014; // a check box of the Graph tab
constexpr int kAddMark = 33180;    // "Display User", a check box further right

QWidget* Page(CMyMFCRibbonBar* ribbon, int tab)
{
    auto* pages = ribbon->findChild<QStackedWidget*>(QStringLiteral("ribbonPanels"));
    auto* scroll = pages ? qobject_cast<QScrollArea*>(pages->widget(tab)) : nullptr;
    return scroll ? scroll->widget() : nullptr;
}

QToolButton* ButtonOf(QWidget* page, QAction* action)
{
    for (QToolButton* button : page->findChildren<QToolButton*>())
        if (button->defaultAction() == action)
            return button;
    return nullptr;
}

QCheckBox* BoxNamed(QWidget* page, const QString& text)
{
    for (QCheckBox* box : page->findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    return texts;
}

struct RibbonWindow
{
    QMainWindow window;
    CMyMFCRibbonBar* ribbon = nullptr;

    RibbonWindow()
    {
        SetUpIconTheme();
        ribbon = new CMyMFCRibbonBar(&window);
        window.setMenuWidget(ribbon);
        ribbon->Build(GetRibbonLayout());
        window.resize(1366, 700);
        window.show();
        QApplication::processEvents();
    }

    void ClickTab(int tab)
    {
        QTabBar* bar = ribbon->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
    }
};

TEST(RibbonTabs, WhatHappenedToAnUnshownTabsCommandsShowsOnItsButtonsWhenOpened)
{
    RibbonWindow w;
    CMyMFCRibbonBar* ribbon = w.ribbon;
    QWidget* graph = Page(ribbon, kGraphTab);
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->findChildren<QToolButton*>().isEmpty()) << "the Graph tab was made before it was shown";

    // Reached by id before the tab ever showed.
    QAction* peakJump = ribbon->FindAction(kPeakJump);
    QAction* lock = ribbon->FindAction(kCursorLock);
    QAction* marks = ribbon->FindAction(kAddMark);
    ASSERT_NE(peakJump, nullptr);
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(marks, nullptr);
    QSignalSpy triggered(ribbon, &CMyMFCRibbonBar::CommandTriggered);
    peakJump->trigger();
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered.takeFirst().at(0).toInt(), kPeakJump);

    peakJump->setEnabled(false);
    lock->setChecked(true);
    marks->setEnabled(false);
    ribbon->SetSubItems(RibbonRole::GraphType, std::vector<std::tuple<int, QString, int>>{
                                                   {40001, QStringLiteral("Spectrum"), 23}, {40002, QStringLiteral("Time"), -1}});
    ribbon->SetSubItems(RibbonRole::CursorType, std::vector<RibbonSubItem>{});
    const bool themed = QIcon::hasThemeIcon(QStringLiteral("office-chart-area"));
    EXPECT_TRUE(ribbon->SetRoleImage(RibbonRole::GraphType, 23));

    const int height = ribbon->height();
    w.ClickTab(kGraphTab);
    ASSERT_EQ(ribbon->GetActiveTab(), kGraphTab);
    EXPECT_EQ(ribbon->height(), height);

    QToolButton* peakButton = ButtonOf(graph, peakJump);
    ASSERT_NE(peakButton, nullptr);
    EXPECT_TRUE(peakButton->isVisible());
    EXPECT_FALSE(peakButton->isEnabled());
    QCheckBox* lockBox = BoxNamed(graph, lock->text());
    ASSERT_NE(lockBox, nullptr);
    EXPECT_TRUE(lockBox->isChecked());
    EXPECT_TRUE(lockBox->isEnabled());
    QCheckBox* marksBox = BoxNamed(graph, marks->text());
    ASSERT_NE(marksBox, nullptr);
    EXPECT_FALSE(marksBox->isChecked());
    EXPECT_FALSE(marksBox->isEnabled());

    QToolButton* graphType = ButtonOf(graph, ribbon->FindRoleAction(RibbonRole::GraphType));
    ASSERT_NE(graphType, nullptr);
    ASSERT_NE(graphType->menu(), nullptr);
    EXPECT_EQ(MenuTexts(graphType->menu()), (QStringList{QStringLiteral("Spectrum"), QStringLiteral("Time")}));
    EXPECT_EQ(graphType->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(ribbon->GetSubItemIds(RibbonRole::GraphType), (std::vector<int>{40001, 40002}));
    // The picture set at run time, not the layout's one the tab brought.
    if (themed) {
        EXPECT_EQ(graphType->icon().name().toStdString(), "office-chart-area"); // the layout's is office-chart-line
    }
    QToolButton* cursorType = ButtonOf(graph, ribbon->FindRoleAction(RibbonRole::CursorType));
    ASSERT_NE(cursorType, nullptr);
    EXPECT_EQ(cursorType->menu(), nullptr);

    // The made buttons follow their actions and run their commands.
    peakJump->setEnabled(true);
    EXPECT_TRUE(peakButton->isEnabled());
    QTest::mouseClick(peakButton, Qt::LeftButton, {}, QPoint(peakButton->width() / 4, peakButton->height() / 4));
    ASSERT_EQ(triggered.size(), 1);
    EXPECT_EQ(triggered.takeFirst().at(0).toInt(), kPeakJump);
    lock->setChecked(false);
    EXPECT_FALSE(lockBox->isChecked());

    // Filled again once shown, the drop-down keeps its button.
    ribbon->SetSubItems(RibbonRole::GraphType, std::vector<std::tuple<int, QString, int>>{{40003, QStringLiteral("Orbit"), -1}});
    ASSERT_NE(graphType->menu(), nullptr);
    EXPECT_EQ(MenuTexts(graphType->menu()), QStringList{QStringLiteral("Orbit")});
}

TEST(RibbonTabs, EveryTabOpensByClickAndKeyAtTheHeightOfTheFirst)
{
    RibbonWindow w;
    CMyMFCRibbonBar* ribbon = w.ribbon;
    const std::vector<RibbonTab>& layout = GetRibbonLayout();
    const int height = ribbon->height();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window)); // the key tips are window shortcuts
    for (int t = int(layout.size()) - 1; t >= 0; --t) {
        SCOPED_TRACE(t);
        if (t % 2) {
            w.ClickTab(t);
        } else {
            QTest::keyClick(&w.window, Qt::Key(Qt::Key_0 + layout[size_t(t)].keyTip.digitValue()), Qt::AltModifier);
            QApplication::processEvents();
        }
        ASSERT_EQ(ribbon->GetActiveTab(), t);
        EXPECT_EQ(ribbon->height(), height);
        // Every element of the tab has its widget on the shown page.
        QWidget* page = Page(ribbon, t);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        for (const RibbonPanel& panel : layout[size_t(t)].panels) {
            for (const RibbonElement& element : panel.elements) {
                if (element.id == 0)
                    continue;
                if (element.kind == RibbonElementKind::CheckBox)
                    EXPECT_NE(BoxNamed(page, AppText(element.text)), nullptr) << element.id;
                else
                    EXPECT_NE(ButtonOf(page, ribbon->FindAction(element.id)), nullptr) << element.id;
            }
        }
    }
}

// The tab bar moves by itself under the wheel and the arrow keys: the panels
// follow it, and the frame is asked first as for a click (leaving or entering
// the Route tab rearranges its windows); a refused change puts the bar back.
TEST(RibbonTabs, WheelAndArrowKeysOnTheTabBarSwitchThePanelsAsAClickDoes)
{
    RibbonWindow w;
    CMyMFCRibbonBar* ribbon = w.ribbon;
    QTabBar* bar = ribbon->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<int> asked;
    bool allow = true;
    ribbon->SetTabChanging([&](int tab) {
        asked.push_back(tab);
        return allow;
    });
    const auto wheel = [bar] {
        const QPointF at = bar->tabRect(0).center();
        QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &event);
    };
    const auto right = [bar] { QTest::keyClick(bar, Qt::Key_Right); };
    const struct
    {
        const char* how;
        std::function<void()> move;
    } moves[] = {{"wheel", wheel}, {"arrow key", right}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.how);
        w.ClickTab(0);
        ASSERT_EQ(ribbon->GetActiveTab(), 0);
        asked.clear();
        allow = true;
        m.move();
        QApplication::processEvents();
        const int moved = bar->currentIndex();
        ASSERT_NE(moved, 0) << "the bar did not move";
        EXPECT_EQ(ribbon->GetActiveTab(), moved);
        EXPECT_EQ(asked, std::vector<int>{moved});
        QWidget* page = Page(ribbon, moved);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(page->findChildren<QToolButton*>().isEmpty()) << "the tab's buttons were not made";

        w.ClickTab(0);
        asked.clear();
        allow = false;
        m.move();
        QApplication::processEvents();
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(bar->currentIndex(), 0);
        EXPECT_EQ(ribbon->GetActiveTab(), 0);
        EXPECT_TRUE(Page(ribbon, 0)->isVisible());
    }
}

} // namespace

// A large button with a drop-down beside its command, whose text or font
// changed after it was shown, is as wide as one that had that text and font
// when its tab was first shown, and keeps the room for its arrow that the
// tool button's own size leaves out.
TEST(RibbonTabs, AShownLargeButtonTakesTheWidthOfItsNewTextAndFont)
{
    // Wide enough for every panel in its large size, with either font.
    constexpr int kWide = 3200;
    auto isSplitLarge = [](QToolButton* b) {
        return b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && b->menu() &&
               b->popupMode() == QToolButton::MenuButtonPopup && b->defaultAction();
    };
    int tab = -1;
    int id = 0;
    {
        RibbonWindow probe;
        probe.window.resize(kWide, 700);
        for (int t = 0; t < probe.ribbon->GetTabCount() && tab < 0; ++t) {
            probe.ClickTab(t);
            for (QToolButton* b : Page(probe.ribbon, t)->findChildren<QToolButton*>()) {
                if (isSplitLarge(b) && b->defaultAction()->data().toInt() != 0) {
                    tab = t;
                    id = b->defaultAction()->data().toInt();
                    break;
                }
            }
        }
    }
    ASSERT_GE(tab, 0);
    const QString text = QStringLiteral("Another and a longer command");
    QFont large = QApplication::font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    struct Change
    {
        bool text;
        bool font;
    };
    for (const Change c : {Change{true, false}, Change{false, true}, Change{true, true}}) {
        auto apply = [&](CMyMFCRibbonBar* ribbon) {
            if (c.text)
                ribbon->FindAction(id)->setIconText(text);
            if (c.font)
                ribbon->setFont(large);
        };
        RibbonWindow fresh; // changed before the tab is first shown
        fresh.window.resize(kWide, 700);
        apply(fresh.ribbon);
        fresh.ClickTab(tab);
        RibbonWindow shown; // changed once shown
        shown.window.resize(kWide, 700);
        shown.ClickTab(tab);
        QToolButton* button = ButtonOf(Page(shown.ribbon, tab), shown.ribbon->FindAction(id));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(isSplitLarge(button));
        const int before = button->sizeHint().width();
        apply(shown.ribbon);
        QApplication::processEvents();
        QToolButton* freshButton = ButtonOf(Page(fresh.ribbon, tab), fresh.ribbon->FindAction(id));
        ASSERT_NE(freshButton, nullptr);
        ASSERT_TRUE(isSplitLarge(freshButton));
        EXPECT_GT(freshButton->sizeHint().width(), before) << c.text << c.font;
        EXPECT_EQ(button->sizeHint().width(), freshButton->sizeHint().width()) << c.text << c.font;
        // The room for the arrow beyond the tool button's own size stays.
        EXPECT_GT(button->sizeHint().width(), button->QToolButton::sizeHint().width()) << c.text << c.font;
    }
}
