#include "app/ChildFrame.h"
#include "dbwindow/DBChild.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMetaType>
#include <QPointer>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(ChildFrame, MadeByItsClassNameAndBaseOfTheDatabaseWindow)
{
    const QMetaObject& meta = CMyChildFrame::staticMetaObject;
    EXPECT_STREQ(meta.className(), "CMyChildFrame");
    std::unique_ptr<QObject> made(meta.newInstance(Q_ARG(QWidget*, nullptr)));
    auto* frame = qobject_cast<CMyChildFrame*>(made.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowKind(), MdiKindPlain);
    EXPECT_EQ(frame->contentsMargins(), QMargins(0, 0, 0, 0)) << "no edge around the client";
    EXPECT_TRUE(CDBChild::staticMetaObject.inherits(&meta));
}

// Notes the sizes a widget is given.
class ResizeWatch : public QObject
{
public:
    ResizeWatch(QWidget* widget, std::vector<QSize>& sizes) : m_sizes(sizes) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_sizes.push_back(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

private:
    std::vector<QSize>& m_sizes;
};

// A child of the main frame's area: the stored placement comes back after a
// move and after maximising, and closing the window deletes it.
TEST(ChildFrame, PlacementComesBackAndClosingDeletesTheWindow)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* frame = new CMyChildFrame;
    frame->setWidget(new QWidget);
    area.addSubWindow(frame);
    frame->show();
    EXPECT_FALSE(frame->RestorePlacement()) << "nothing stored yet";
    EXPECT_FALSE(frame->HasStoredPlacement());

    frame->setGeometry(QRect(40, 30, 320, 240));
    frame->StorePlacement();
    EXPECT_TRUE(frame->HasStoredPlacement());
    frame->setGeometry(QRect(200, 150, 250, 200));
    ASSERT_TRUE(frame->RestorePlacement());
    EXPECT_EQ(frame->geometry(), QRect(40, 30, 320, 240));
    EXPECT_FALSE(frame->isMaximized());

    // Stored while maximised: maximised again, and its normal size is the one
    // it had before, not an empty one.
    frame->showMaximized();
    frame->StorePlacement();
    frame->showNormal();
    frame->setGeometry(QRect(10, 10, 200, 150));
    ASSERT_TRUE(frame->RestorePlacement());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), area.viewport()->rect()) << "maximised over the whole area";
    frame->showNormal();
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 200, 150));

    // Still maximised when restored: the content is never laid out at another size.
    frame->showMaximized();
    frame->StorePlacement();
    std::vector<QSize> contentSizes;
    ResizeWatch resizes(frame->widget(), contentSizes);
    ASSERT_TRUE(frame->RestorePlacement());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_TRUE(contentSizes.empty()) << contentSizes.size() << " sizes, the first "
                                      << contentSizes.front().width() << "x" << contentSizes.front().height();
    frame->widget()->removeEventFilter(&resizes);

    QPointer<CMyChildFrame> watch(frame);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "a closed child window is deleted";
}
