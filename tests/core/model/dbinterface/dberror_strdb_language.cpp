/*
 * Writes a UTF-16 language file into a temporary directory, loads it into the global g_strDb
 * through a CStrManager and checks translated, refused and untranslated texts.
 */
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/StrDb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failed open ends
// only this helper, not the calling test.
void WriteLng(const QString& path, const QString& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The byte order mark FF FE announces little-endian UTF-16, so the loop writes the low byte
    // first: ě, U+011B, becomes 1B 01.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : content) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    f.write(bytes);
}

} // namespace

// The "Database" texts load like any section; a translation that would read its
// value as a number is refused and formatting the text stays safe.
TEST(StrDbLanguage, TranslatedTextsAndRefusedPlaceholders)
{
    QTemporaryDir dir;
    const QString lng = dir.filePath("cz.lng");
    WriteLng(lng, QString::fromUtf8("[DATABASE]\r\n"
                                    "cannotcreate=Databázi nelze vytvořit\r\n"
                                    "TryOpenInPVXVer=Otevřete soubor v PVX %s nebo novějším.\r\n"
                                    "Msg_OpnRunOnlnOldPVX=Sběr dat běží, verze %d%n\r\n"));
    CStrManager manager;
    manager.Register(&g_strDb);
    manager.LoadLanguage(lng);

    EXPECT_EQ(g_strDb.CannotCreate, QString::fromUtf8("Databázi nelze vytvořit"));
    EXPECT_EQ(FormatPrintf(g_strDb.TryOpenInPVXVer, {"2.1"}),
              QString::fromUtf8("Otevřete soubor v PVX 2.1 nebo novějším."));
    EXPECT_EQ(FormatPrintf(g_strDb.Msg_OpnRunOnlnOldPVX, {"2.1"}),
              "Data collection is running (database is locked), therefore you can open this "
              "database only in PVX 2014 v2.1.");
    EXPECT_EQ(g_strDb.Tree, "Tree");

    // Loading a file that does not exist brings back the built-in English text, so the global
    // table does not keep the Czech one.
    manager.LoadLanguage(dir.filePath("none.lng"));
    EXPECT_EQ(g_strDb.CannotCreate, "Failed to create database");
}
