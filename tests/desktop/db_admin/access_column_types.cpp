// The column types of the old plant and service tables (Long Integer, Double,
// Date/Time, Text, Memo, OLE Object), read through the program's whole-table
// reader and Debian's real mdbtools driver from real JET4 (Access 2000) and
// JET3 (Access 97) files: what the README says is read. (Byte, Integer and
// Single are left out: mdbtools 1.0 hands them over in their own width
// whatever C type is asked, and no old table has them.)
#include "support/DbTestSupport.h"
#include "support/Jet4Fixture.h"

#include "desktop/db_admin/OldDbTestReader.h"

#include "common/TimeValue.h"
#include "db_server/PvxMdbSrv.h"
#include "db_server/ServerBind.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AccessColumnTypes, EveryTypeReadsThroughTheRealDriver)
{
    ASSERT_TRUE(olddbtest::RegisterDriversOnce());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A memo over several long-value pages, text beyond ASCII in both.
    QString memo;
    for (int i = 0; i < 900; ++i)
        memo += QStringLiteral("Lager %1 ÄÖÜ; ").arg(i);
    QByteArray ole(3 * 4096 + 17, '\0');
    for (int i = 0; i < ole.size(); ++i)
        ole[i] = char(i * 7);
    const QDateTime when(QDate(2011, 5, 6), QTime(7, 8, 9));
    jet4::Table kinds{QStringLiteral("Kinds"),
                      {{QStringLiteral("L"), jet4::Type::Long},
                       {QStringLiteral("D"), jet4::Type::Double},
                       {QStringLiteral("T"), jet4::Type::DateTime},
                       {QStringLiteral("Txt"), jet4::Type::Text, 50},
                       {QStringLiteral("M"), jet4::Type::Memo},
                       {QStringLiteral("O"), jet4::Type::Ole}},
                      {},
                      {}};
    kinds.rows.push_back({-2000000000, -2.25e100, when, QStringLiteral("Grün 6205"), memo, ole});
    kinds.rows.push_back({0, 0.0, QVariant(), QVariant(), QStringLiteral("kurz"), QVariant()});
    kinds.layouts.push_back({0, 4, jet4::Storage::Chain, jet4::Fault::None});
    kinds.layouts.push_back({0, 5, jet4::Storage::Chain, jet4::Fault::None});

    for (int version : {4, 3}) {
        SCOPED_TRACE(version);
        const QString path = dir.filePath(QStringLiteral("kinds%1.mdb").arg(version));
        jet4::FileOptions options;
        options.version = version;
        ASSERT_EQ(jet4::WriteFile(path, {kinds}, options), QString());
        dbtest::RecordingSink sink;
        CPVX_MDB_SRV reader(&sink);
        ASSERT_TRUE(reader.ConnectFile(path)) << sink.texts.join('\n').toStdString();
        std::int32_t l = 0;
        double d = 0.0;
        DbTimestamp t;
        QString text, m;
        QByteArray o;
        int oLength = 0;
        struct Row
        {
            std::int32_t l;
            double d;
            DbTimestamp t;
            QString text, m;
            QByteArray o;
            int oLength;
        };
        std::vector<Row> rows;
        ASSERT_TRUE(reader.SelectEachRow(QStringLiteral("Kinds"),
                                         {QStringLiteral("L"), QStringLiteral("D"), QStringLiteral("T"),
                                          QStringLiteral("Txt"), QStringLiteral("M"), QStringLiteral("O")},
                                         {srv::IntCol(l), srv::RealCol(d), srv::TimeCol(t), srv::TextCol(text), srv::TextCol(m),
                                          srv::LongBytesCol(o, 1 << 20, &oLength)},
                                         [&] {
                                             rows.push_back({l, d, t, text, m, o, oLength});
                                             t = DbTimestamp();
                                             return true;
                                         }))
            << sink.texts.join('\n').toStdString();
        ASSERT_EQ(rows.size(), 2u);
        const Row& r = rows[0];
        EXPECT_EQ(r.l, -2000000000);
        EXPECT_EQ(r.d, -2.25e100);
        EXPECT_EQ(r.t.year, 2011);
        EXPECT_EQ(r.t.month, 5u);
        EXPECT_EQ(r.t.day, 6u);
        EXPECT_EQ(r.t.hour, 7u);
        EXPECT_EQ(r.t.minute, 8u);
        EXPECT_EQ(r.t.second, 9u);
        EXPECT_EQ(r.text, QStringLiteral("Grün 6205"));
        EXPECT_EQ(r.m.size(), memo.size());
        EXPECT_EQ(r.m, memo);
        EXPECT_EQ(r.oLength, ole.size());
        EXPECT_EQ(r.o, ole);
        // NULLs give empty values.
        EXPECT_EQ(rows[1].text, QString());
        EXPECT_EQ(rows[1].m, QStringLiteral("kurz"));
        EXPECT_EQ(rows[1].oLength, 0);
        EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join('\n').toStdString();
    }
}

} // namespace
