#pragma once

#include "common/TimeValue.h"
#include "pages/TabFrameWnd.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class I_Db;
class QTextDocument;

// The page items: a rich-text box, a time box, an image box and a box with a
// fixed placeholder paragraph. Each is made by the page with a record to
// restore from (or null for a new item) and its rectangle in client pixels.

// Rich text, stored as RTF. The RTF text is kept as it came, so a page saved
// again without editing stores exactly the text it was built from.
class CTabText : public CTabFrameWnd
{
    Q_OBJECT
public:
    // The text a new item starts with.
    static const QString kEmptyRtf;

    CTabText(CTab* page, const ProtocolItem* record, const QRect& rect);
    ~CTabText() override;

    ProtocolItem* MakeProtocolItem() const override;
    void Draw(QPainter& painter, const QRect& r, bool printing) override;
    bool Edit() override;
    void AddMenuItems(QMenu& menu) override;

    const QString& GetRtf() const { return m_rtf; }
    void SetRtf(const QString& rtf);
    QTextDocument* GetDocument() const { return m_doc.get(); }

private:
    QString m_rtf;
    std::unique_ptr<QTextDocument> m_doc;
};

// A fixed date and time (local), shown with the user's patterns.
class CTabTime : public CTabFrameWnd
{
    Q_OBJECT
public:
    static constexpr unsigned kCmdActualTime = 2;

    CTabTime(CTab* page, const ProtocolItem* record, const QRect& rect);

    ProtocolItem* MakeProtocolItem() const override;
    void Draw(QPainter& painter, const QRect& r, bool printing) override;
    bool Edit() override;
    void AddMenuItems(QMenu& menu) override;
    bool OnItemCommand(unsigned id) override;

    const SYSTEMTIME& GetTime() const { return m_time; }
    void SetTime(const SYSTEMTIME& time) { m_time = time; }
    QString GetShownText() const;
    // The font the shown text is drawn with in the rectangle r on device: as
    // large as fits, the whole text on one line inside r.
    QFont TextFont(const QRect& r, const QPaintDevice* device) const;

private:
    SYSTEMTIME m_time;
};

// A picture of the database's image table, by name.
class CTabImage : public CTabFrameWnd
{
    Q_OBJECT
public:
    static constexpr unsigned kCmdRatioOn = 3;
    static constexpr unsigned kCmdRatioOff = 4;
    static constexpr unsigned kCmdSelect = 5;

    CTabImage(CTab* page, const ProtocolItem* record, const QRect& rect);

    ProtocolItem* MakeProtocolItem() const override;
    void Draw(QPainter& painter, const QRect& r, bool printing) override;
    bool Edit() override;
    void AddMenuItems(QMenu& menu) override;
    bool OnItemCommand(unsigned id) override;

    const QString& GetImageName() const { return m_name; }
    bool GetKeepRatio() const { return m_keepRatio; }
    bool IsLoaded() const { return m_loaded; }
    // Reads the picture by name; false (nothing kept) when it cannot be read
    // or decoded.
    bool LoadPicture();

private:
    QString m_name;
    bool m_keepRatio = true;
    bool m_loaded = false;
    QImage m_picture;
};

// A box with a fixed placeholder paragraph, shown on screen only.
class CTabText2 : public CTabFrameWnd
{
    Q_OBJECT
public:
    CTabText2(CTab* page, const ProtocolItem* record, const QRect& rect);

    ProtocolItem* MakeProtocolItem() const override;
    void Draw(QPainter& painter, const QRect& r, bool printing) override;
    bool Edit() override { return true; }
    void AddMenuItems(QMenu& menu) override;

private:
    QString m_text;
};
