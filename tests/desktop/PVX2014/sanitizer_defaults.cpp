// The sanitizer build of the program carries its own defaults for the HTML
// engine's known faults, under the options the test script gives, while every
// other check stays as the options say and a user's own setting still wins.
// The runtime lists its options with their values when asked (help=1) as the
// process starts; the program then makes a short unattended start.

#include "ProgramEnvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

// The runtime's option values ("name" -> "true", "0" ...) for the ASAN_OPTIONS given.
std::map<QString, QString> OptionsUnder(const QString& asanOptions, QString* errors)
{
    QTemporaryDir home;
    QProcessEnvironment env = PrivateProgramEnvironment(home.path());
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" PVX_LSAN_SUPPRESSIONS ":")
                                                   + env.value(QStringLiteral("LSAN_OPTIONS")));
    env.insert(QStringLiteral("ASAN_OPTIONS"), asanOptions + QStringLiteral(":help=1"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PVX_PROGRAM_FILE), {QStringLiteral("--exit-after-start")});
    std::map<QString, QString> values;
    if (!program.waitForFinished(240000))
        return values;
    *errors = QString::fromLocal8Bit(program.readAllStandardError());
    // "\tname\n\t\t- description (Current Value: value)"
    static const QRegularExpression option(QStringLiteral("^\\t(\\w+)\\n\\t\\t- .*\\(Current Value: ([^)]*)\\)$"),
                                           QRegularExpression::MultilineOption);
    for (auto it = option.globalMatch(*errors); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        values[m.captured(1)] = m.captured(2);
    }
    return values;
}

TEST(SanitizerDefaults, EngineFaultIsLeftAsideAndEveryOtherCheckFollowsTheOptions)
{
    struct Row
    {
        const char* asanOptions;
        const char* typeMismatch;
    } rows[] = {
        {"detect_leaks=1:abort_on_error=1", "false"}, // the test script's
        {"", "false"},
        {"detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=1", "true"}, // the user's own wins
    };
    std::map<QString, QString> plain;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asanOptions);
        QString errors;
        std::map<QString, QString> values = OptionsUnder(QString::fromLatin1(row.asanOptions), &errors);
        ASSERT_FALSE(values.empty()) << errors.right(2000).toStdString();
        EXPECT_EQ(values[QStringLiteral("new_delete_type_mismatch")], QString::fromLatin1(row.typeMismatch));
        if (QString::fromLatin1(row.asanOptions).contains(QStringLiteral("abort_on_error=1"))) {
            EXPECT_EQ(values[QStringLiteral("detect_leaks")], QStringLiteral("true"));
            EXPECT_EQ(values[QStringLiteral("abort_on_error")], QStringLiteral("true"));
        }
        EXPECT_EQ(values[QStringLiteral("alloc_dealloc_mismatch")], QStringLiteral("true"));
        // Nothing else differs from what the options alone give.
        if (plain.empty()) {
            plain = values;
            continue;
        }
        for (const auto& [name, value] : values) {
            if (name != QStringLiteral("new_delete_type_mismatch") && name != QStringLiteral("detect_leaks")
                && name != QStringLiteral("abort_on_error")) {
                EXPECT_EQ(value, plain[name]) << name.toStdString();
            }
        }
    }
}

} // namespace
