/*
 * Checks the conversion log, which collects lines in memory and is written on request as
 * convlog.txt into a given folder. The log is shared by all callers, so each test clears it before
 * adding lines; the write then returns the file's path, or an empty string on failure.
 */
#include "db_admin/ConversionLog.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A marker instead of empty bytes, so a missing file can't pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(ConversionLog, EachImportWritesOnlyItsOwnLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ClearConversionLog();
    AppendConversionLog("Cannot connect service database");
    AppendConversionLog("Plant/Motor - Async Elm Machine type  not implemented");
    const QString path = WriteConversionLog(dir.path());
    ASSERT_EQ(path, dir.filePath("convlog.txt"));
    EXPECT_EQ(ReadAll(path), QByteArray("CONVERION LOG\r\nCannot connect service database\r\n"
                                        "Plant/Motor - Async Elm Machine type  not implemented\r\n"));
    // The mask leaves just the listed rights, and none of them may be set.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    ClearConversionLog();
    EXPECT_TRUE(GetConversionLog().isEmpty());
    AppendConversionLog(QString::fromUtf8("Ventil\u00e1tor"));
    EXPECT_EQ(WriteConversionLog(dir.path()), path);
    // The second write replaces the first file's lines. The accented letter is the single Latin-1
    // byte E1; in UTF-8 it would take two.
    EXPECT_EQ(ReadAll(path), QByteArray("CONVERION LOG\r\nVentil\xe1tor\r\n"));
}

TEST(ConversionLog, SymbolicLinkIsNotFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("elsewhere.txt");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The link sits where the log would go. Writing must fail and leave its target as it was.
    ASSERT_TRUE(QFile::link(target, dir.filePath("convlog.txt")));
    ClearConversionLog();
    AppendConversionLog("line");
    EXPECT_EQ(WriteConversionLog(dir.path()), QString());
    EXPECT_EQ(ReadAll(target), QByteArray("keep"));
}

} // namespace
