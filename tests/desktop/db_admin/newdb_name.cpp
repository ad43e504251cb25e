// The new SQLite database dialog's name as the user types it, key by key: the
// path it shows and what OK says of it.
#include "DbDialogTest.h"
#include "support/DbTestSupport.h"

#include "db_admin/DbAdminTexts.h"
#include "db_admin/DbDialogModels.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using NewDbName = dbdialogtest::Folders;

TEST_F(NewDbName, TypedKeyByKeyThePathShowsTheNameOnceAndOkRefusesSeparators)
{
    struct Row
    {
        const char* typed;
        // The path's file part after the last key ("" for the default folder's).
        const char* shownFile;
        // A path typed before the name, or none for the proposed one.
        const char* typedPath;
        DbNameCheck accepted;
    };
    const Row rows[] = {
        {"A/B \"q\"", "A/B \"q\".wqd", nullptr, DbNameCheck::HasSeparator},
        {"A\\B", "A\\B.wqd", nullptr, DbNameCheck::HasSeparator},
        {"x/y/z", "x/y/z.wqd", nullptr, DbNameCheck::HasSeparator},
        {"/", "/.wqd", nullptr, DbNameCheck::HasSeparator},
        {"Plant \"q\" 1.2", "Plant \"q\" 1.2.wqd", nullptr, DbNameCheck::Ok},
        // Blanks only are no name: db.ini could not list the database.
        {"   ", "   .wqd", nullptr, DbNameCheck::EmptyName},
        {" \t ", " \t .wqd", nullptr, DbNameCheck::EmptyName},
        {" Plant ", " Plant .wqd", nullptr, DbNameCheck::Ok},
        // A typed path keeps its folder and extension under any name.
        {"A/B", "A/B.db3", "/data/plants/New_Tree.db3", DbNameCheck::HasSeparator},
        {"Plant1", "Plant1.db3", "/data/plants/New_Tree.db3", DbNameCheck::Ok},
        // A typed file name that only ends like the name keeps no part of it.
        {"Plant1", "Plant1.db3", "/data/plants/XNew_Tree.db3", DbNameCheck::Ok},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        NewDbSQLiteDlgModel model;
        model.Open(g_strNewDbSQLiteDlg.DefDbName);
        QString folder = GetDbFolder() + QLatin1Char('/');
        if (row.typedPath) {
            model.OnLocationChanged(false);
            model.OnPathChanged(QString::fromUtf8(row.typedPath));
            folder = QStringLiteral("/data/plants/");
        }
        // The edit's whole text is replaced by the first key, then one key at a time.
        const QString typed = QString::fromUtf8(row.typed);
        for (qsizetype n = 1; n <= typed.size(); ++n)
            model.OnNameChanged(typed.left(n));
        EXPECT_EQ(model.GetName(), typed);
        EXPECT_EQ(model.GetPath(), folder + QString::fromUtf8(row.shownFile));
        EXPECT_EQ(model.Accept(), row.accepted);
        // Deleting the name key by key gives the folder back as it was.
        for (qsizetype n = typed.size() - 1; n >= 0; --n)
            model.OnNameChanged(typed.left(n));
        EXPECT_EQ(model.GetPath(), folder + (row.typedPath ? QStringLiteral(".db3") : QStringLiteral(".wqd")));
    }
}

} // namespace
