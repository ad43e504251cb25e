#pragma once

#include "platform/InfoWnd.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

// The rules of the information popup without a window: what it shows and when a
// report repaints (at most once per 50 ms; a report within 50 ms of the last repaint
// is stored and shows with the next one that repaints). Ticks are milliseconds of a
// 32-bit counter; differences are taken modulo 2^32, so the wrap does no harm.
class InfoWindowState
{
public:
    InfoWindowState(const QString& text, bool centred, std::uint32_t now);

    // True when the report repaints now.
    bool SetText(const QString& text, std::uint32_t now);
    bool SetProgress(double percent, std::uint32_t now);
    bool SetTextAndProgress(const QString& text, double percent, std::uint32_t now);

    const QString& Text() const { return m_text; }
    double Percent() const { return m_percent; }
    bool Centred() const { return m_centred; }

    // The grey part of the body: none at 0 %, the whole width from 100 % on.
    static QRect BarRect(const QRect& client, double percent);

    static constexpr std::uint32_t kRepaintIntervalMs = 50;
    static constexpr int kWidth = 600;

private:
    bool Due(std::uint32_t now);

    QString m_text;
    double m_percent = 0.0;
    bool m_centred;
    std::uint32_t m_lastRepaint;
};

// A popup that tells the user a synchronous operation runs on the user-interface
// thread and how far it has come. It repaints from inside the reporting calls
// (never through the event loop) and holds the mouse while it exists.
class CInfoWindow : public QWidget, public I_InfoWnd
{
    Q_OBJECT
public:
    using TickSource = std::function<std::uint32_t()>;

    CInfoWindow(const QString& caption, const QString& text, bool centred, TickSource ticks = {});
    ~CInfoWindow() override;

    void SetText(const QString& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const QString& text, double percent) override;
    void SetCaption(const QString& text) override;

    const InfoWindowState& State() const { return m_state; }
    int RepaintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TickSource m_ticks;
    InfoWindowState m_state;
    int m_paints = 0;
};
