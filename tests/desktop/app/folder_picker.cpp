// The core's folder question answered by the program's folder dialog: the
// chosen folder comes back, a cancel gives nothing.
#include "app/FolderPicker.h"
#include "common/FileUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the folder dialog once it shows (the question runs its own loop).
class DialogAnswer
{
public:
    explicit DialogAnswer(std::function<void(QFileDialog*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                    m_timer.stop();
                    m_answer(dialog);
                    return;
                }
            }
        });
        m_timer.start();
    }

private:
    std::function<void(QFileDialog*)> m_answer;
    QTimer m_timer;
};

TEST(FolderPicker, BrowseForFolderShowsTheFolderDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disc")));
    const QString disc = QDir(dir.path()).filePath(QStringLiteral("disc"));
    SetFolderPicker({});
    QString chosen;
    EXPECT_FALSE(BrowseForFolder(dir.path(), nullptr, chosen)) << "nobody to ask: cancelled";

    RegisterFolderPicker();
    {
        DialogAnswer answer([disc](QFileDialog* dialog) {
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            dialog->setDirectory(disc);
            static_cast<QDialog*>(dialog)->accept(); // the dialog's own accept, through its public base
        });
        ASSERT_TRUE(BrowseForFolder(dir.path(), nullptr, chosen));
    }
    EXPECT_EQ(QDir(chosen).canonicalPath(), QDir(disc).canonicalPath());

    QString untouched = QStringLiteral("kept");
    {
        DialogAnswer answer([](QFileDialog* dialog) { dialog->reject(); });
        EXPECT_FALSE(BrowseForFolder(dir.path(), nullptr, untouched));
    }
    EXPECT_EQ(untouched, QStringLiteral("kept"));
    SetFolderPicker({});
}

} // namespace
