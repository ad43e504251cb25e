#include "app/CommandLine.h"
#include "app/InfoDlg.h"
#include "app/TitleRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(CommandLine, CleaningKeepsQuotesInsideTheName)
{
    struct Case
    {
        QStringList args;
        const char* file;
    };
    const Case cases[] = {
        {{"PVX2014"}, ""},
        {{"PVX2014", "/data/plant.wqd"}, "/data/plant.wqd"},
        {{"PVX2014", "\"/data/my plant.wqd\""}, "/data/my plant.wqd"},
        {{"PVX2014", "'/data/plant.wqd'"}, "/data/plant.wqd"},
        {{"PVX2014", "/data/O'Brien.wqd"}, "/data/O'Brien.wqd"},
        {{"PVX2014", "\"/data/O'Brien.wqd\""}, "/data/O'Brien.wqd"},
        {{"PVX2014", "/data/say \"hi\".wqd"}, "/data/say \"hi\".wqd"},
        {{"PVX2014", "\"/data/half.wqd"}, "\"/data/half.wqd"},
        {{"PVX2014", "--exit-after-start", "/data/plant.wqd"}, "/data/plant.wqd"},
        {{"PVX2014", "/data/first.wqd", "/data/second.wqd"}, "/data/first.wqd"},
        {{"PVX2014", "\"\""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanCommandLineFile(c.args).toStdString(), std::string(c.file)) << c.args.join(' ').toStdString();
    EXPECT_TRUE(HasExitAfterStartOption({"PVX2014", "x.wqd", "--exit-after-start"}));
    EXPECT_FALSE(HasExitAfterStartOption({"--exit-after-start"}));
}

TEST(CommandLine, HandOffAcceptsOnlyExistingDatabaseFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch(root + "/plant.wqd"));
    ASSERT_TRUE(touch(root + "/O'Brien.wqd"));
    ASSERT_TRUE(touch(root + "/plant.WQD"));
    ASSERT_TRUE(touch(root + "/plant.txt"));
    ASSERT_TRUE(QDir().mkpath(root + "/folder.wqd"));
    ASSERT_TRUE(QFile::link(root + "/plant.wqd", root + "/link.wqd"));
    ASSERT_TRUE(QFile::link(root + "/folder.wqd", root + "/dirlink.wqd"));
    // A socket named like a database file.
    const QByteArray socketPath = QFile::encodeName(root + "/socket.wqd");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const std::pair<QString, bool> cases[] = {
        {root + "/plant.wqd", true},     {root + "/O'Brien.wqd", true}, {root + "/link.wqd", true},
        {root + "/plant.WQD", false},    {root + "/plant.txt", false},  {root + "/folder.wqd", false},
        {root + "/dirlink.wqd", false},  {root + "/socket.wqd", false}, {root + "/missing.wqd", false},
        {QString(), false},              {".wqd", false},
    };
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ(IsAcceptableHandOffPath(path), accepted) << path.toStdString();
    ::close(fd);
}

TEST(TitleRule, VersionAndUser)
{
    struct Case
    {
        ProgramVersion version;
        const char* login;
        const char* title;
        const char* about;
    };
    const Case cases[] = {
        {{true, 3, 0, 0}, "admin", "PVX 2014 v 3.0.0 (admin)", "Version 3.0.0"},
        {{true, 3, 0, 0}, "", "PVX 2014 v 3.0.0", "Version 3.0.0"},
        {{true, 2, 6, 1}, "", "PVX 2014 v 2.6.1", "Version 2.6.1"},
        {{false, 3, 0, 0}, "jo", "PVX 2014 (jo)", ""},
        {{false, 0, 0, 0}, "", "PVX 2014", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildFrameTitle(QStringLiteral("PVX 2014"), c.version, QString::fromUtf8(c.login)).toStdString(),
                  std::string(c.title));
        EXPECT_EQ(BuildAboutVersionLine(QStringLiteral("Version"), c.version).toStdString(), std::string(c.about));
    }
    // A title text from a language file with placeholders is taken as it stands.
    EXPECT_EQ(BuildFrameTitle(QStringLiteral("%1 %s %d"), {true, 1, 2, 3}, QStringLiteral("%2")),
              QStringLiteral("%1 %s %d v 1.2.3 (%2)"));
    EXPECT_EQ(BuildAboutVersionLine(QStringLiteral("%1"), {true, 1, 2, 3}), QStringLiteral("%1 1.2.3"));
}

TEST(InfoWindow, TextPlacesAndLifetime)
{
    const QRect client(0, 0, 480, 208);
    EXPECT_EQ(InfoVersionRect(client), QRect(QPoint(20, 154), QPoint(479, 207)));
    EXPECT_EQ(InfoNoticeRect(client), QRect(QPoint(20, 178), QPoint(479, 207)));
    EXPECT_TRUE(InfoDlgHasTimer(4000));
    EXPECT_FALSE(InfoDlgHasTimer(-1));
    EXPECT_FALSE(InfoDlgHasTimer(0));
    const QImage picture = LoadInfoPicture();
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(480, 208));
    // The spectrum's yellow line stays clear of the subtitle (y 58 to 80) and of
    // the version and notice lines painted from y 154.
    const auto yellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 120; };
    int drawn = 0;
    int overSubtitle = 0;
    int overVersion = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!yellow(picture.pixel(x, y)))
                continue;
            ++drawn;
            overSubtitle += y >= 56 && y <= 82 ? 1 : 0;
            overVersion += y >= 152 ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 400);
    EXPECT_EQ(overSubtitle, 0);
    EXPECT_EQ(overVersion, 0);
}

} // namespace
