/*
 * Checks how the current analyser gets hold of its disc, by volume label or by a folder the user
 * picks, and how it notices that the disc is gone. The lower layers are tested on their own as
 * well: parsing the mount table, resolving label links and reading a label out of a FAT image.
 * Most tests replace the volume list and the prompts with scripted ones, while the last one builds
 * a real image with system tools and, where mounting is possible, goes through the system's own
 * volume list.
 */
#include "analyser/ZR8InstrumentProjects.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8VolumeList.h"
#include "settings/UserGlobalSettings.h"

#include "ZR8TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

using zr8test::Prompts;
using zr8test::Volumes;

namespace {

DriveInfo Drive(const QString& root, const char* label)
{
    DriveInfo d;
    d.root = root;
    d.label = QString::fromLatin1(label);
    d.removable = true;
    return d;
}

// Searches just these four directories and not PATH, because a normal user's PATH often leaves out
// the sbin ones. The result is empty when the tool is not found.
QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// Runs a tool to its end; its exit code, or -1 when it is missing or did not end.
int RunTool(const char* tool, const QStringList& args, QString* output = nullptr)
{
    const QString program = Tool(tool);
    if (program.isEmpty())
        return -1;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Tells mtools to skip its consistency checks on the image's geometry, which could otherwise
    // make it refuse a small image.
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    // This is false both when the program failed to start and when a minute has passed. A process
    // still running is killed by the QProcess destructor, and the caller's output string is left
    // as it was.
    if (!process.waitForFinished(60000))
        return -1;
    // Standard output comes first and error output after it, not in the order they were written.
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    // An exit code means something only after a normal exit, so a crash is reported as -1 too.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Gives each project as type:name, such as "0:Morning", so that one comparison covers kind, name
// and order.
QStringList ProjectNames(CZR8ProInstrument& instrument)
{
    QStringList names;
    for (CInstrumentProject* project : *instrument.GetProjects())
        names << QString::number(project->GetType()) + QLatin1Char(':') + project->GetName();
    return names;
}

} // namespace

TEST(AnalyserDisc, FirstExactlyLabelledVolumeIsTheDisc)
{
    QTemporaryDir first, second, other;
    // The label has to match exactly: other letter case fails, and so does one trailing space.
    // With two matching discs the earlier one in the list is taken.
    const struct {
        const char* what;
        std::vector<DriveInfo> volumes;
        bool found;
        QString root;
    } rows[] = {
        {"two labelled discs", {Drive(other.path(), "DATA"), Drive(first.path(), "ZR8_DISC"),
                                Drive(second.path(), "ZR8_DISC")}, true, first.path()},
        {"the label in other letter case", {Drive(first.path(), "zr8_disc"), Drive(second.path(), "ZR8_DISC ")},
         false, {}},
        {"no volume", {}, false, {}},
    };
    for (const auto& row : rows) {
        Volumes volumes(row.volumes);
        CZR8ProInstrument instrument;
        // A marker value, to show that a failed search leaves the caller's string alone.
        QString root = QStringLiteral("untouched");
        EXPECT_EQ(instrument.FindDisc(root), row.found) << row.what;
        EXPECT_EQ(root, row.found ? row.root : QStringLiteral("untouched")) << row.what;
        EXPECT_EQ(instrument.Connect(), row.found) << row.what;
        EXPECT_EQ(instrument.GetConnectedFlag(), row.found ? 1 : 0) << row.what;
        EXPECT_EQ(instrument.IsReady(), row.found) << row.what;
    }
}

TEST(AnalyserDisc, RemovedDiscIsNoticedByTheNextCheck)
{
    // Held by pointer so that reset() can delete the directory in mid-test, which stands for
    // pulling out the disc.
    auto disc = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(zr8test::MakeFolder(disc->path(), QStringLiteral("ZR8route/Morning")));
    Volumes volumes({Drive(disc->path(), "ZR8_DISC")});
    CZR8ProInstrument instrument;
    ASSERT_TRUE(instrument.Connect());
    ASSERT_TRUE(instrument.ReadProjects());
    EXPECT_EQ(ProjectNames(instrument), QStringList{"0:Morning"});

    disc.reset();
    // Nothing is noticed until something asks.
    EXPECT_EQ(instrument.GetConnectedFlag(), 1);
    // Unlike GetConnectedFlag, which reports the stored state, IsConnected looks for the disc and
    // clears the flag when it is gone.
    EXPECT_FALSE(instrument.IsConnected());
    EXPECT_EQ(instrument.GetConnectedFlag(), 0);
    QString folder;
    EXPECT_FALSE(instrument.GetRouteFolder(folder));
    // The list keeps showing the old projects until the disc is read again.
    EXPECT_EQ(ProjectNames(instrument), QStringList{"0:Morning"});
    // The failed read still empties the list, so projects of a missing disc do not linger after
    // it.
    EXPECT_FALSE(instrument.ReadProjects());
    EXPECT_TRUE(ProjectNames(instrument).isEmpty());
}

TEST(AnalyserDisc, ChosenFolderStandsForTheDisc)
{
    QTemporaryDir copy;
    ASSERT_TRUE(zr8test::MakeFolder(copy.path(), QStringLiteral("ZR8route/Copied")));
    Prompts prompts;
    // With no volumes Find cannot succeed by label and falls back to asking for a folder. No pick
    // is set yet, which counts as cancelling.
    Volumes volumes;
    cUserGlobalSettings& settings = GetUserSettings();
    // The instrument reads and writes these same settings, so the old value is kept here and put
    // back at the end.
    const QString kept = settings.ZR8Folder;
    settings.ZR8Folder = QStringLiteral("/earlier/choice");

    CZR8ProInstrument instrument;
    EXPECT_FALSE(instrument.Find()); // cancelled
    EXPECT_EQ(instrument.GetConnectedFlag(), 0);
    EXPECT_EQ(settings.ZR8Folder, QStringLiteral("/earlier/choice"));

    prompts.pick = copy.path();
    EXPECT_TRUE(instrument.ConnectToFolder());
    EXPECT_EQ(instrument.GetDiscRoot(), copy.path());
    // A successful choice is remembered, whereas the cancelled one above left the setting alone.
    EXPECT_EQ(settings.ZR8Folder, copy.path());
    ASSERT_TRUE(instrument.ReadProjects());
    EXPECT_EQ(ProjectNames(instrument), QStringList{"0:Copied"});
    QString folder;
    ASSERT_TRUE(instrument.GetRouteFolder(folder));
    EXPECT_EQ(folder, copy.path() + QStringLiteral("/ZR8route"));

    // The next choice starts where the last one ended.
    prompts.pick.clear();
    EXPECT_FALSE(instrument.ConnectToFolder());
    // One entry per question: the cancelled Find, the successful choice and the last cancelled
    // one. Only the third starts at the new folder, because the setting changed during the second.
    EXPECT_EQ(prompts.starts, (QStringList{"/earlier/choice", "/earlier/choice", copy.path()}));
    settings.ZR8Folder = kept;
}

// An answer that names no folder of its own (a path relative to wherever the
// program was started) is no disc: nothing is connected, the earlier choice stays.
TEST(AnalyserDisc, AnAnswerThatIsNoFolderOfItsOwnConnectsNothing)
{
    QTemporaryDir work;
    ASSERT_TRUE(zr8test::MakeFolder(work.path(), QStringLiteral("ZR8route/Stray")));
    const QString started = QDir::currentPath();
    // From inside this directory each of the relative answers below leads to a folder that exists.
    // The refusals therefore come from the form of the path and not from a missing folder.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    Prompts prompts;
    Volumes volumes;
    cUserGlobalSettings& settings = GetUserSettings();
    const QString kept = settings.ZR8Folder;
    settings.ZR8Folder = QStringLiteral("/earlier/choice");
    for (const char* answer : {".", "ZR8route", "./ZR8route/.."}) {
        SCOPED_TRACE(answer);
        CZR8ProInstrument instrument;
        prompts.pick = QString::fromLatin1(answer);
        EXPECT_FALSE(instrument.Find());
        EXPECT_EQ(instrument.GetConnectedFlag(), 0);
        EXPECT_FALSE(instrument.IsReady());
        QString folder;
        EXPECT_FALSE(instrument.GetRouteFolder(folder)) << folder.toStdString();
        EXPECT_EQ(settings.ZR8Folder, QStringLiteral("/earlier/choice"));
    }
    settings.ZR8Folder = kept;
    // The current directory belongs to the whole process, and this one is deleted when work goes
    // out of scope.
    QDir::setCurrent(started);
}

TEST(AnalyserDisc, MountTableLines)
{
    // Lines in the layout of Linux's mountinfo. The optional fields before the lone "-" vary in
    // number, two on the second line and none on the first and last, so type and source have to be
    // located from the dash. A space in a path is written as the octal escape \040.
    const QByteArray text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "98 28 8:17 / /media/user/ZR8\\040DISC rw,nosuid shared:50 master:3 - vfat /dev/sdb1 rw,uid=1000\n"
        "broken line\n"
        "99 28 7:0 / /mnt/ro ro - vfat /dev/loop0 ro\n";
    const std::vector<MountEntry> entries = ParseMountInfo(text);
    const struct {
        const char* mountPoint;
        const char* source;
        const char* type;
    } rows[] = {
        {"/proc", "proc", "proc"},
        {"/media/user/ZR8 DISC", "/dev/sdb1", "vfat"},
        {"/mnt/ro", "/dev/loop0", "vfat"},
    };
    // Four lines give three entries: the broken one is dropped without ending the parse. The sizes
    // must agree before the loop uses one index for both.
    ASSERT_EQ(entries.size(), std::size(rows));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].mountPoint, QString(rows[i].mountPoint));
        EXPECT_EQ(entries[i].source, QString(rows[i].source));
        EXPECT_EQ(entries[i].fsType, QString(rows[i].type));
    }
}

TEST(AnalyserDisc, LabelsFromTheirLinks)
{
    // Imitates the by-label directory under /dev/disk: the name of a link is the label and its
    // target is the device. The targets are relative, so they resolve from the link's own
    // directory. A space in a label appears as the hex escape \x20.
    QTemporaryDir dir;
    ASSERT_TRUE(zr8test::WriteFile(dir.path(), QStringLiteral("dev/sdb1")));
    ASSERT_TRUE(zr8test::WriteFile(dir.path(), QStringLiteral("dev/sdc1")));
    ASSERT_TRUE(zr8test::MakeFolder(dir.path(), QStringLiteral("by-label")));
    const QString byLabel = dir.filePath(QStringLiteral("by-label"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../dev/sdb1"), byLabel + QStringLiteral("/ZR8_DISC")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../dev/sdc1"), byLabel + QStringLiteral("/My\\x20Stick")));
    EXPECT_EQ(FindLinkedLabel(byLabel, dir.filePath(QStringLiteral("dev/sdb1"))), QStringLiteral("ZR8_DISC"));
    EXPECT_EQ(FindLinkedLabel(byLabel, dir.filePath(QStringLiteral("dev/sdc1"))), QStringLiteral("My Stick"));
    // No link leads to this device, so it has no label.
    EXPECT_EQ(FindLinkedLabel(byLabel, dir.filePath(QStringLiteral("dev/missing"))), QString());
}

TEST(AnalyserDisc, FatImageLabelledAsTheDisc)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("disc.img"));
    // The option -C creates the image file, with its size given in blocks of 1024 bytes, so 2048
    // makes 2 MiB. The option -n sets the label.
    ASSERT_EQ(RunTool("mkfs.vfat", {QStringLiteral("-C"), QStringLiteral("-n"), QStringLiteral("ZR8_DISC"), image,
                                QStringLiteral("2048")}),
              0)
        << "mkfs.vfat (dosfstools) is needed";
    // The length is passed because the content holds zero bytes, and a plain C string would end at
    // the first one.
    ASSERT_TRUE(zr8test::WriteFile(dir.path(), QStringLiteral("script"), QByteArray("\x05\0\0\0\0\0\0\0", 8)));
    const QString on = QStringLiteral("-i");
    // In mtools "::" is the root of the image given with -i. A parent has to be created before its
    // subfolder, so the order of this list matters.
    for (const char* folder : {"::/ZR8route", "::/ZR8route/Morning", "::/ZR8balancer"})
        ASSERT_EQ(RunTool("mmd", {on, image, QString::fromLatin1(folder)}), 0) << folder << " (mtools is needed)";
    ASSERT_EQ(RunTool("mcopy", {on, image, dir.filePath(QStringLiteral("script")),
                            QStringLiteral("::/ZR8route/Morning/script")}),
              0);
    ASSERT_EQ(RunTool("mcopy", {on, image, dir.filePath(QStringLiteral("script")), QStringLiteral("::/ZR8balancer/Rotor")}),
              0);

    QString label;
    // The label is read from the image file itself, with nothing mounted. The eight-byte script
    // file below is no volume, so probing it fails.
    ASSERT_TRUE(ProbeVolumeLabel(image, label));
    EXPECT_EQ(label, QStringLiteral("ZR8_DISC"));
    QString none;
    EXPECT_FALSE(ProbeVolumeLabel(dir.filePath(QStringLiteral("script")), none));

    // Its files copied out are read as a disc root.
    const QString copy = dir.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(copy));
    // The option -s copies a folder with everything in it.
    for (const char* folder : {"::/ZR8route", "::/ZR8balancer"})
        ASSERT_EQ(RunTool("mcopy", {QStringLiteral("-s"), on, image, QString::fromLatin1(folder), copy}), 0) << folder;
    Prompts prompts;
    prompts.pick = copy;
    CZR8ProInstrument instrument;
    ASSERT_TRUE(instrument.ConnectToFolder());
    ASSERT_TRUE(instrument.ReadProjects());
    EXPECT_EQ(ProjectNames(instrument), (QStringList{"0:Morning", "3:Rotor"}));

    // Mounted read-only, the system's volume list finds it by its label.
    const QString mountPoint = dir.filePath(QStringLiteral("mnt"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QString output;
    // Mounting usually needs root rights. Where it fails, the test ends here as passed with a
    // notice, since everything before this point has already been checked.
    if (RunTool("mount", {QStringLiteral("-o"), QStringLiteral("loop,ro"), image, mountPoint}, &output) != 0) {
        std::cout << "notice: no loop mount here (" << output.trimmed().toStdString()
                  << "); the mounted disc is not checked\n";
        return;
    }
    CSystemVolumeList system;
    std::vector<DriveInfo> mounted;
    ASSERT_TRUE(system.ListVolumes(mounted));
    QString foundLabel;
    for (const DriveInfo& volume : mounted)
        if (volume.root == mountPoint)
            foundLabel = volume.label;
    CZR8ProInstrument onDisc;
    const bool connected = onDisc.Connect();
    const bool read = connected && onDisc.ReadProjects();
    const QStringList names = read ? ProjectNames(onDisc) : QStringList();
    // The mount point lies inside dir, which could not be fully removed while the image is
    // mounted. The collected results are therefore compared only after unmounting.
    RunTool("umount", {mountPoint});
    EXPECT_EQ(foundLabel, QStringLiteral("ZR8_DISC"));
    EXPECT_TRUE(connected);
    EXPECT_EQ(names, (QStringList{"0:Morning", "3:Rotor"}));
}
