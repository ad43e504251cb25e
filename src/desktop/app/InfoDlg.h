#pragma once

#include "app/TitleRule.h"

#include <QDialog>
#include <QImage>
#include <QRect>

// The window with the program's picture and version: the splash window of the
// start-up (it closes after its lifetime) and the about window (it stays
// until clicked).

// Where the about window writes: the version block starts 20 px right of the
// left edge and 50 px below the vertical middle; the owner's notice line 20 px
// right and 30 px above the bottom edge.
QRect InfoVersionRect(const QRect& client);
QRect InfoNoticeRect(const QRect& client);
// A lifetime above 0 closes the window by itself.
bool InfoDlgHasTimer(int lifetimeMs);
// The picture of the window (the build's artwork), drawn once.
QImage LoadInfoPicture();
// The notice of the program's owner in the bottom line.
QString InfoNoticeText();

class CInfoDlg : public QDialog
{
    Q_OBJECT
public:
    CInfoDlg(int lifetimeMs, QWidget* parent = nullptr);

    // False when the picture could not be loaded (the window then ends at once).
    bool InitDialog();
    int GetLifetime() const { return m_lifetime; }
    const QImage& GetPicture() const { return m_picture; }
    QString GetVersionLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QImage m_picture;
    int m_lifetime = 0;
    int m_timerId = 0;
};

// Shows the window modally with the lifetime (4000 at start-up, -1 for About).
void ShowInfoWindow(int lifetimeMs, QWidget* owner = nullptr);
