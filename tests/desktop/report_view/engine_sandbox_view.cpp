#include "report_view/HTMLEditor.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// The engine ends the whole program when root starts it with its sandbox on:
// for root the sandbox goes off, with a warning, unless the user did that.
TEST(EngineSandbox, OffForRootOnlyWithOneWarning)
{
    struct Case
    {
        const char* name;
        unsigned user;
        const char* before; // null: not set
        bool warned;
        const char* after;
    };
    const Case cases[] = {
        {"root, sandbox on", 0, nullptr, true, "1"},
        {"root, set to 0", 0, "0", true, "1"},
        {"root, already off", 0, "1", false, "1"},
        {"ordinary user", 1000, nullptr, false, nullptr},
        {"ordinary user who set 0", 1000, "0", false, "0"},
    };
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const bool wasSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", c.before);
        else
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const QString warning = PrepareEngineSandbox(c.user);
        EXPECT_EQ(!warning.isEmpty(), c.warned) << warning.toStdString();
        if (c.warned) {
            EXPECT_TRUE(warning.contains(QStringLiteral("root"))) << warning.toStdString();
        }
        if (c.after)
            EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray(c.after));
        else
            EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    }
    if (wasSet)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

} // namespace
