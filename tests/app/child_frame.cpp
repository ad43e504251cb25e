/*
 * Checks that the plain child frame can be created through its meta-object and that the database
 * window derives from it.
 */
#include "app/ChildFrame.h"
#include "app/dbwindow/DBChild.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <memory>

TEST(ChildFrame, MadeByItsClassNameAndBaseOfTheDatabaseWindow)
{
    const QMetaObject& meta = CMyChildFrame::staticMetaObject;
    EXPECT_STREQ(meta.className(), "CMyChildFrame");
    // newInstance finds only constructors marked Q_INVOKABLE and returns null otherwise, which the
    // assertion below catches.
    std::unique_ptr<QObject> made(meta.newInstance(Q_ARG(QWidget*, nullptr)));
    auto* frame = qobject_cast<CMyChildFrame*>(made.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowKind(), MdiKindPlain);
    EXPECT_EQ(frame->contentsMargins(), QMargins(0, 0, 0, 0)) << "no edge around the client";
    EXPECT_TRUE(CDBChild::staticMetaObject.inherits(&meta));
}
