/*
 * Shows the progress popup of a synchronous operation and limits how often it redraws. Each report
 * goes through CInfoWindow into m_state, which stores the new values and answers whether enough
 * ticks have passed to repaint. paintEvent draws from m_state alone, so a report that did not
 * repaint still shows with the next paint, whatever triggers it.
 */
#include "app/controls/InfoWindow.h"

#include "app/controls/InPlaceEditors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

std::uint32_t SystemTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<std::uint32_t>(timer.elapsed());
}

} // namespace

InfoWindowState::InfoWindowState(const QString& text, bool centred, std::uint32_t now)
    : m_text(text), m_centred(centred), m_lastRepaint(now)
{
}

bool InfoWindowState::Due(std::uint32_t now)
{
    // The interval must be exceeded: 50 ms after the last repaint is refused, 51 ms passes. Across
    // the wrap, from 0xFFFFFFF0 to 0x30, the unsigned difference is 64, so the repaint is due.
    if (static_cast<std::uint32_t>(now - m_lastRepaint) <= kRepaintIntervalMs)
        return false;
    // Only a granted repaint moves the mark. Refused reports leave it alone, so a dense stream of
    // them cannot postpone the next repaint forever.
    m_lastRepaint = now;
    return true;
}

bool InfoWindowState::SetText(const QString& text, std::uint32_t now)
{
    m_text = text;
    return Due(now);
}

bool InfoWindowState::SetProgress(double percent, std::uint32_t now)
{
    m_percent = percent;
    return Due(now);
}

bool InfoWindowState::SetTextAndProgress(const QString& text, double percent, std::uint32_t now)
{
    m_text = text;
    m_percent = percent;
    return Due(now);
}

QRect InfoWindowState::BarRect(const QRect& client, double percent)
{
    if (percent == 0.0)
        return QRect();
    // The fraction is dropped: 33.3 % of 600 pixels is 199.8 and gives 199. Clamping happens
    // before the cast to int, so 250 % gives the full width and a negative value gives 0.
    const double width = std::trunc(client.width() * percent / 100.0);
    const int w = width >= client.width() ? client.width() : (width <= 0 ? 0 : static_cast<int>(width));
    return QRect(client.left(), client.top(), w, client.height());
}

CInfoWindow::CInfoWindow(const QString& caption, const QString& text, bool centred, TickSource ticks)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ticks(ticks ? std::move(ticks) : TickSource(&SystemTicks)), m_state(text, centred, 0)
{
    const int textHeight = QFontMetrics(QApplication::font()).height();
    resize(InfoWindowState::kWidth, textHeight + 8);
    m_state = InfoWindowState(text, centred, m_ticks());
    setWindowTitle(caption);
    // Centred on the screen of the main window (the popup has no owner).
    QWidget* main = QApplication::activeWindow();
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Qt lets only a visible widget grab the mouse, so this follows show(). The destructor
    // releases it.
    grabMouse();
    // The first paint happens here, as the caller may not return to the event loop before its work
    // ends.
    PumpPaintMessages(this);
}

CInfoWindow::~CInfoWindow()
{
    releaseMouse();
}

void CInfoWindow::SetText(const QString& text)
{
    if (m_state.SetText(text, m_ticks()))
        PumpPaintMessages(this);
}

void CInfoWindow::SetProgress(double percent)
{
    if (m_state.SetProgress(percent, m_ticks()))
        repaint();
}

void CInfoWindow::SetTextAndProgress(const QString& text, double percent)
{
    if (m_state.SetTextAndProgress(text, percent, m_ticks()))
        repaint();
}

void CInfoWindow::SetCaption(const QString& text)
{
    setWindowTitle(text);
}

void CInfoWindow::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, Qt::white);
    const QRect bar = InfoWindowState::BarRect(client, m_state.Percent());
    if (!bar.isEmpty())
        painter.fillRect(bar, QColor(200, 200, 200));
    painter.setFont(QApplication::font());
    painter.setPen(Qt::black);
    if (m_state.Centred())
        painter.drawText(client.adjusted(5, 5, -5, -5), Qt::AlignCenter | Qt::TextSingleLine, m_state.Text());
    else
        painter.drawText(QRect(5, 5, 100000, client.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         m_state.Text());
}
