// Texts a user must read off the main road, in the real program at the
// screen sizes it runs on: every text is whole in its box, title or column.
// With PVX_RENDER_DIR set, the windows are also pictured there.
#include "RealProgramKit.h"

#include "pages/Tab.h"
#include "pages/TabItems.h"

#include <QDir>
#include <QFontMetrics>

namespace {

using realprogram::RealProgram;

constexpr int kPageNew = 33381;
constexpr int kPageTimeBox = 33213;

const QSize kScreens[] = {QSize(1366, 768), QSize(1920, 1080)};

void Picture(QWidget* widget, const QString& name, const QSize& screen)
{
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (dir.isEmpty() || !widget)
        return;
    widget->grab().save(
        QDir(dir).filePath(QStringLiteral("%1_%2x%3.png").arg(name).arg(screen.width()).arg(screen.height())));
}

// Report > Add > Time on a new page: the box shows the whole time text, its
// both ends inside the box.
TEST(RealReadable, TheTimeBoxShowsItsWholeText)
{
    for (const QSize& screen : kScreens) {
        SCOPED_TRACE(screen.width());
        RealProgram program;
        ASSERT_TRUE(program.Start(screen));
        realprogram::ModalAnswerer answer;
        ASSERT_TRUE(program.ClickRibbonButton(kPageNew));
        ASSERT_TRUE(program.ClickRibbonButton(kPageTimeBox));
        QApplication::processEvents();
        std::vector<CTabTime*> boxes;
        for (CTabTime* box : program.DbWindow()->findChildren<CTabTime*>())
            if (box->isVisible())
                boxes.push_back(box);
        ASSERT_EQ(boxes.size(), 1u) << "one time box on the new page";
        CTabTime* box = boxes.front();
        QApplication::processEvents();
        Picture(box->parentWidget(), QStringLiteral("timebox_page"), screen);
        Picture(box, QStringLiteral("timebox"), screen);

        const QRect r = box->rect();
        const QString text = box->GetShownText();
        const QFontMetrics metrics(box->TextFont(r, box), box);
        EXPECT_LE(metrics.horizontalAdvance(text), r.width()) << text.toStdString() << " in " << r.width();
        EXPECT_LE(metrics.height(), r.height());
        EXPECT_GE(metrics.height(), r.height() / 3) << "the text fills its box";
        // The time itself (black), without its blanks, keeps clear of both
        // edges and of the focus frame (blue).
        const QImage drawn = box->grab().toImage();
        int first = -1;
        int last = -1;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 2; y < drawn.height() - 2; ++y)
                if (const QRgb p = drawn.pixel(x, y); qRed(p) < 96 && qGreen(p) < 96 && qBlue(p) < 96) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "the text is drawn";
        EXPECT_GT(first, 3) << "the text's start is inside the box";
        EXPECT_LT(last, drawn.width() - 4) << "the text's end is inside the box";
    }
}

} // namespace
