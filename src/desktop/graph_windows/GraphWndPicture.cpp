// The picture output of a graph window: picture file, printer and clipboard.
#include "graph_windows/GraphWnd.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphLayout.h"
#include "graph_windows/GraphPrompts.h"
#include "graph_windows/GraphWndRules.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// The flag is restored however the drawing ends.
class CStackedOff
{
public:
    // While this object lives, GraphWnd_Spec::IsStackedView, which tests IsStackedAllowed, answers
    // false, so the drawing treats the view as unstacked. The destructor sets true rather than the
    // earlier value, so do not nest two of these: the inner one would allow stacking again while
    // the outer still draws.
    explicit CStackedOff(CGraphWnd* window) : m_window(window) { m_window->SetStackedAllowed(false); }
    CStackedOff(const CStackedOff&) = delete;
    CStackedOff& operator=(const CStackedOff&) = delete;
    ~CStackedOff() { m_window->SetStackedAllowed(true); }

private:
    CGraphWnd* m_window;
};

QString PictureName() { return GraphWndText("Common", "Graph", "Graph"); }

// The save dialog opens in the user's pictures folder, or at home without
// one; a bare name would open it in the program's working folder.
QString ProposedPicturePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The empty test has to stand on its own, because QDir of an empty string means the current
    // folder, which exists. Qt may also name a pictures folder that was never created.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(PictureName());
}

} // namespace

QImage CGraphWnd::NewClientPicture() const
{
    // The size is raised to at least 1 x 1, since a QImage without extent is null and no painter
    // can begin on it. A new QImage holds undefined pixels, so the fill gives the background to
    // whatever the drawing leaves untouched.
    QImage image(GetClientRect().size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(ColorFromRef(GetGraphColorScheme()->Color(SchemeEntry::grph_bg)));
    return image;
}

QImage CGraphWnd::RenderClientImage()
{
    QImage image = NewClientPicture();
    CStackedOff stacked(this);
    QPainter painter(&image);
    QString caption;
    DrawTo(&painter, QRect(QPoint(0, 0), image.size()), &caption);
    return image;
}

CGraphWnd::PictureResult CGraphWnd::SaveAsPng()
{
    // The picture is taken before the dialog opens, so the file shows the graph as it was when the
    // command came, whatever changes while the user chooses a name.
    const QImage picture = RenderClientImage();
    QString path;
    if (!GetGraphPrompts()->AskSaveFileName(this, ProposedPicturePath(), QStringLiteral("png"),
                                            QStringLiteral("Image files (*.png)"), path))
        return PictureResult::Cancelled;
    // One message serves an empty path, a missing folder and a failed write. QImage::save gets no
    // format here and takes it from the suffix of the path.
    const QString noPath = GraphWndText("Common", "msgFilePathNoExist", "File path does not exist");
    // The whole path as the dialog gave it; its folder must exist.
    if (path.isEmpty() || !QFileInfo(path).absoluteDir().exists() || !picture.save(path)) {
        GetGraphPrompts()->ShowMessage(this, noPath);
        return PictureResult::Failed;
    }
    return PictureResult::Saved;
}

bool CGraphWnd::PrintGraph()
{
    std::unique_ptr<QPrinter> printer = GetGraphPrompts()->AskPrinter(this);
    if (!printer)
        return false;
    return PrintTo(*printer);
}

bool CGraphWnd::PrintTo(QPrinter& printer)
{
    printer.setDocName(PictureName());
    const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSize picture = PrintedPictureSize(GetClientRect().size(), paint.width());
    // Tested before begin, so that a window without a usable size starts no print job.
    if (picture.isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QString caption;
    {
        // The inner block ends the unstacked state before painter.end() closes the job, whose
        // result is the answer to the caller.
        CStackedOff stacked(this);
        DrawTo(&painter, QRect(QPoint(0, 0), picture), &caption);
    }
    return painter.end();
}

bool CGraphWnd::CopyToClipboard() { return CopyImageToClipboard(RenderClientImage()); }

bool CGraphWnd::CopyWithTitleToClipboard()
{
    QWidget* placed = PlacedWidget();
    QWidget* page = placed->parentWidget();
    const QImage client = RenderClientImage();
    const QRect clientRect = GetClientRect();
    // mapTo needs page to be an ancestor of this window. It puts the client origin into page
    // coordinates, so that both rectangles below share one system; without a page the parent
    // rectangle equals the client's.
    const QPoint origin = page ? mapTo(page, clientRect.topLeft()) : clientRect.topLeft();
    const QRect parentRect = page ? page->rect() : QRect(origin, clientRect.size());
    // Right and bottom are exclusive here, hence left plus width instead of QRect::right(), which
    // is one less: a client at x 20 and 300 wide ends at 320, not 319.
    const PixelRect parentClient{parentRect.left(), parentRect.top(), parentRect.left() + parentRect.width(),
                                 parentRect.top() + parentRect.height()};
    const PixelRect childClient{origin.x(), origin.y(), origin.x() + clientRect.width(),
                                origin.y() + clientRect.height()};
    const auto scheme = GetGraphColorScheme();
    return CopyGraphWithTitleToClipboard(client, parentClient, childClient, m_caption,
                                         &scheme->Font(SchemeEntry::controls), 0x000000,
                                         scheme->Color(SchemeEntry::grph_bg));
}
