// The help as the user opens it in the real program (F1), shown modally with
// its page, and closed again with Escape typed into the page.
#include "RealProgramKit.h"

#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimer>

namespace {

// Before the application object, as the program's own start does: the HTML
// views share GL contexts; the engine runs without its sandbox (CI runs as root).
const bool kEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

bool CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

TEST(RealHelp, F1ShowsTheHelpModallyAndEscapeClosesIt)
{
    ASSERT_TRUE(kEngineReady);
    realprogram::RealProgram program;
    ASSERT_TRUE(program.Start());
    // The help pages as the build puts them beside the program.
    ASSERT_TRUE(CopyFolder(QStringLiteral(PVX_PROGRAM_DIR "/help"), platform::ProgramFolder() + "/help"));

    QString title;
    bool pressed = false;
    bool gaveUp = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || pressed)
            return;
        QWidget* view = nullptr;
        for (QWidget* child : dialog->findChildren<QWidget*>())
            if (child->inherits("QWebEngineView"))
                view = child;
        // The page is there once the engine gives its title.
        if (!view || view->property("title").toString() != QStringLiteral("PVX 2014 Help"))
            return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != view && !view->isAncestorOf(focus)))
            return;
        title = dialog->windowTitle();
        pressed = true;
        QTest::keyClick(focus, Qt::Key_Escape);
    });
    driver.start();
    // A help that does not close gives up after a while instead of hanging the suite.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            gaveUp = true;
            dialog->done(QDialog::Accepted);
        }
    });
    giveUp.start(60000);

    QTest::keyClick(program.Frame(), Qt::Key_F1);
    QApplication::processEvents();
    driver.stop();
    giveUp.stop();
    ASSERT_TRUE(pressed) << "no help page with the focus";
    EXPECT_EQ(title, QStringLiteral("Help"));
    EXPECT_FALSE(gaveUp) << "Escape did not close the help";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
