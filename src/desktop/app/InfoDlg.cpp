/*
 * Draws the program's picture in code and shows it in a modal window with the version and notice
 * lines on top. ShowInfoWindow builds the dialog, calls InitDialog for the timer, picture and
 * size, and enters the modal loop only when that succeeded. The window ends through reject, either
 * from a left click or from the lifetime timer, and m_timerId is 0 while no timer runs.
 */
#include "app/InfoDlg.h"

#include "app/AppTexts.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 208;

} // namespace

QRect InfoVersionRect(const QRect& client)
{
    // QRect::bottom() is the last row inside, hence the + 1. For the 480 x 208 picture this gives
    // (0 + 207 + 1) / 2 + 50 = 154, and the notice line below starts at 207 + 1 - 30 = 178.
    const int top = (client.top() + client.bottom() + 1) / 2 + 50;
    return QRect(QPoint(client.left() + 20, top), client.bottomRight());
}

QRect InfoNoticeRect(const QRect& client)
{
    return QRect(QPoint(client.left() + 20, client.bottom() + 1 - 30), client.bottomRight());
}

bool InfoDlgHasTimer(int lifetimeMs)
{
    return lifetimeMs > 0;
}

QString InfoNoticeText()
{
    return QStringLiteral("Vibration diagnostics software. All rights reserved.");
}

QImage LoadInfoPicture()
{
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0.0, QColor(0x1D, 0x3F, 0x6E));
    sky.setColorAt(1.0, QColor(0xE8, 0xF0, 0xFA));
    // A new QImage has undefined pixels; this opaque fill covers the whole picture before anything
    // is drawn on it.
    p.fillRect(picture.rect(), sky);
    // A spectrum with a running-speed peak and its harmonics, between the
    // subtitle (down to y 80) and the version line (from y 154): its base at
    // y 146, its highest peak below y 86.
    QPainterPath line;
    const double base = 146.0;
    line.moveTo(0, base);
    for (int x = 0; x <= kPictureWidth; x += 2) {
        // The ripple stays between 1 and 7 px, so the line never touches its base.
        double h = 4.0 + 3.0 * std::sin(x * 0.37) * std::sin(x * 0.11);
        for (int k = 1; k <= 5; ++k) {
            // Peak k sits at x = 70 * k and falls off as a bell curve about 4 px wide. Its height
            // is 52 / k: 52 px at x 70, 26 px at x 140, down to 10.4 px at x 350.
            const double d = (x - 70.0 * k) / 4.0;
            h += (52.0 / k) * std::exp(-d * d);
        }
        line.lineTo(x, base - h);
    }
    p.setPen(QPen(QColor(0xFF, 0xC8, 0x3C), 2.0));
    p.drawPath(line);
    QFont title(QStringLiteral("Liberation Sans"), 30, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 14, kPictureWidth - 40, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PVX 2014"));
    QFont sub(QStringLiteral("Liberation Sans"), 11);
    p.setFont(sub);
    p.drawText(QRect(22, 58, kPictureWidth - 40, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Condition monitoring of rotating machinery"));
    return picture;
}

CInfoDlg::CInfoDlg(int lifetimeMs, QWidget* parent) : QDialog(parent), m_lifetime(lifetimeMs)
{
    setModal(true);
}

bool CInfoDlg::InitDialog()
{
    // A lifetime of 4000 starts a timer of four seconds that already counts before the window
    // shows; -1 starts none, and the window waits for a click.
    if (InfoDlgHasTimer(m_lifetime)) {
        setSizeGripEnabled(false);
        m_timerId = startTimer(m_lifetime);
    }
    setWindowTitle(AppText("AboutDlg", "Dlg_Title", "About"));
    m_picture = LoadInfoPicture();
    if (m_picture.isNull())
        return false;
    // The fixed size makes rect() equal to the picture, so paintEvent draws it unscaled and the
    // text positions fit the artwork.
    setFixedSize(m_picture.size());
    setCursor(Qt::ArrowCursor);
    return true;
}

QString CInfoDlg::GetVersionLine() const
{
    return BuildAboutVersionLine(AppText("AboutDlg", "Version", "Version"), GetRunningProgramVersion());
}

void CInfoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QWidget* owner = parentWidget();
    const QRect around = owner ? owner->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    // Centres by the difference of the two middles: with the owner's middle at (500, 400) and the
    // window's own at (239, 103), it moves to (261, 297).
    if (around.isValid())
        move(around.center() - rect().center());
}

void CInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), m_picture, m_picture.rect());
    QFont small(QStringLiteral("Arial"));
    // A size in pixels keeps the text independent of the screen's resolution setting, as the
    // places it is drawn at are pixels too.
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(InfoVersionRect(rect()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, GetVersionLine());
    p.drawText(InfoNoticeRect(rect()), Qt::AlignLeft | Qt::AlignTop, InfoNoticeText());
}

void CInfoDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_timerId)
            killTimer(m_timerId);
        m_timerId = 0;
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CInfoDlg::timerEvent(QTimerEvent* event)
{
    // Qt timers repeat, so the first tick stops this one before closing. Ticks of other timers are
    // ignored.
    if (event->timerId() == m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
        reject();
    }
}

void ShowInfoWindow(int lifetimeMs, QWidget* owner)
{
    CInfoDlg dialog(lifetimeMs, owner);
    if (!dialog.InitDialog())
        return;
    dialog.exec();
}
