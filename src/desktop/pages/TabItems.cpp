/*
 * Implements the page items that carry their own content: rich text, a time, a stored picture and
 * a fixed paragraph. Each is built from a rectangle and an optional record, and MakeProtocolItem
 * writes its state back into a new record, with FillRecordPlace adding the place. Draw serves both
 * screen and paper, and the paragraph leaves paper blank. Edit opens a dialog or picker, and its
 * result tells the frame whether to repaint. Picture pixels are not part of the record: they are
 * read by name from the page's database when first drawn.
 */
#include "pages/TabItems.h"

#include "graph/ColorScheme.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/Protocol.h"
#include "pages/EditMyRichEdit.h"
#include "pages/PageTexts.h"
#include "pages/Tab.h"
#include "platform/RichText.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMenu>
#include <QPainter>
#include <QPaintDevice>
#include <QTextDocument>
#include <QTimeEdit>

namespace {

// Returned by value, so callers can set their own pixel size without changing the scheme's font.
QFont BaseFont()
{
    return GetGraphColorScheme()->ArialFont();
}

// The "Set Time" dialog: a date and a time picker over the shown time.
class TimeEditDlg : public QDialog
{
public:
    // The widgets get the dialog as parent and are deleted with it, so the two member pointers own
    // nothing.
    TimeEditDlg(QWidget* parent, const SYSTEMTIME& time) : QDialog(parent)
    {
        setWindowTitle(g_strPageItems.SetTime);
        auto* form = new QFormLayout(this);
        m_date = new QDateEdit(QDate(time.wYear, time.wMonth, time.wDay), this);
        m_date->setCalendarPopup(true);
        m_time = new QTimeEdit(QTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds), this);
        m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        form->addRow(m_date);
        form->addRow(m_time);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }

    SYSTEMTIME Chosen() const
    {
        SYSTEMTIME t;
        const QDate d = m_date->date();
        const QTime tm = m_time->time();
        t.wYear = std::uint16_t(d.year());
        t.wMonth = std::uint16_t(d.month());
        // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME counts Sunday as 0. The remainder turns
        // 7 into 0 and leaves 1 to 6 as they are.
        t.wDayOfWeek = std::uint16_t(d.dayOfWeek() % 7);
        t.wDay = std::uint16_t(d.day());
        t.wHour = std::uint16_t(tm.hour());
        t.wMinute = std::uint16_t(tm.minute());
        t.wSecond = std::uint16_t(tm.second());
        t.wMilliseconds = std::uint16_t(tm.msec());
        return t;
    }

private:
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
};

void DrawCentredLine(QPainter& painter, const QRect& r, const QString& text)
{
    painter.setPen(Qt::black);
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace

// ---- rich text ----

const QString CTabText::kEmptyRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}}");

// A null record means a new item: it starts with the empty document and takes the focus. The
// default font is set before the text is read, so it applies wherever the text names none.
CTabText::CTabText(CTab* page, const ProtocolItem* record, const QRect& rect)
    : CTabFrameWnd(page, rect), m_doc(std::make_unique<QTextDocument>())
{
    QFont font = BaseFont();
    font.setPixelSize(17);
    m_doc->setDefaultFont(font);
    m_doc->setDocumentMargin(2);
    SetRtf(record ? record->text : kEmptyRtf);
    if (!record)
        setFocus();
    update();
}

// Defined here, where QTextDocument is a complete type, as deleting it through the unique_ptr
// requires.
CTabText::~CTabText() = default;

// Keeps the source next to the parsed document. Saving and editing use the source, so nothing is
// lost to a conversion back from the document.
void CTabText::SetRtf(const QString& rtf)
{
    m_rtf = rtf;
    platform::ReadRtf(rtf, *m_doc);
}

// The record is allocated here and no pointer to it is kept, so the caller takes it over. The
// other kinds do the same.
ProtocolItem* CTabText::MakeProtocolItem() const
{
    auto* item = new ProtocolItem;
    FillRecordPlace(*item);
    item->Type = ProtocolItem::kText;
    item->text = m_rtf;
    return item;
}

void CTabText::Draw(QPainter& painter, const QRect& r, bool printing)
{
    painter.fillRect(r, Qt::white);
    painter.save();
    // On screen the page counts as 10 inches wide, so the text follows the
    // page width; on paper it is drawn at its true size.
    double s = 1.0;
    if (printing) {
        // The ratio of the two resolutions: a 600 dpi device and a 96 dpi screen give 6.25.
        if (painter.device() && logicalDpiX() > 0)
            s = double(painter.device()->logicalDpiX()) / double(logicalDpiX());
    } else if (CTab* page = GetPage()) {
        // At 96 dpi a page 960 pixels wide gives 1.0 and one of 1440 pixels gives 1.5.
        s = float(page->GetPageRect().width()) / (10.0f * float(logicalDpiX()));
    }
    // A page of zero width would give 0, and the scale is a divisor below.
    if (s <= 0.0)
        s = 1.0;
    // Moved before scaling, so the offset of the box stays in device pixels.
    painter.translate(r.topLeft());
    painter.scale(s, s);
    // The box in document units: 300 pixels at a scale of 1.5 are 200 units. The text wraps at
    // that width, so the line breaks stay about the same when page and box grow together.
    const QRectF area(0, 0, r.width() / s, r.height() / s);
    m_doc->setTextWidth(area.width());
    m_doc->drawContents(&painter, area);
    painter.restore();
}

bool CTabText::Edit()
{
    // The dialog works on a copy, so cancelling leaves the item's text untouched.
    QString rtf = m_rtf;
    CEditMyRichEdit dialog(this, &rtf);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    SetRtf(rtf);
    update();
    return true;
}

void CTabText::AddMenuItems(QMenu& menu)
{
    AddEntry(menu, g_strPageItems.Edit, kCmdEdit);
    AddEntry(menu, g_strPageItems.Close, kCmdClose);
}

// ---- time ----

CTabTime::CTabTime(CTab* page, const ProtocolItem* record, const QRect& rect) : CTabFrameWnd(page, rect)
{
    m_time = GetLocalTime();
    // A record that does not parse shows the present time rather than garbage.
    if (record)
        ParseTimeRecord(record->text, m_time);
    else
        setFocus();
}

ProtocolItem* CTabTime::MakeProtocolItem() const
{
    auto* item = new ProtocolItem;
    FillRecordPlace(*item);
    item->Type = ProtocolItem::kTime;
    item->text = FormatTimeRecord(m_time);
    return item;
}

// The spaces on both sides belong to the text that TextFont measures, so they keep the digits off
// the edges of the box. A time that cannot be converted is shown as a default FILETIME.
QString CTabTime::GetShownText() const
{
    FILETIME ft;
    if (!SystemTimeToFileTime(m_time, ft))
        ft = FILETIME();
    return QLatin1Char(' ') + FormatFileTime(ft) + QLatin1Char(' ');
}

// Starts with the box height as the font size, lets FitTimeFont estimate a size from the measured
// text, then steps down until it fits. All measuring uses the target device, because metrics on a
// printer differ from those on screen.
QFont CTabTime::TextFont(const QRect& r, const QPaintDevice* device) const
{
    const QString text = GetShownText();
    QFont font = BaseFont();
    const int start = std::max(r.height(), 1);
    font.setPixelSize(start);
    const QFontMetrics measure(font, device);
    int size = FitTimeFont(start, r.size(), QSize(measure.horizontalAdvance(text), measure.height()),
                           measure.leading());
    // Glyph widths do not grow strictly with the size: the fitted size is
    // checked as drawn and made smaller until the text lies inside the box.
    for (; size > 1; --size) {
        font.setPixelSize(size);
        const QFontMetrics fitted(font, device);
        if (fitted.horizontalAdvance(text) <= r.width() && fitted.height() <= r.height())
            break;
    }
    // The loop stops at 1 without measuring, so in a tiny box the text may still stick out. A
    // pixel size must be above zero.
    font.setPixelSize(std::max(size, 1));
    return font;
}

void CTabTime::Draw(QPainter& painter, const QRect& r, bool)
{
    painter.fillRect(r, Qt::white);
    // An empty box has no size to fit a font to.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    painter.save();
    painter.setFont(TextFont(r, painter.device()));
    DrawCentredLine(painter, r, GetShownText());
    painter.restore();
}

bool CTabTime::Edit()
{
    TimeEditDlg dialog(this, m_time);
    if (dialog.exec() == QDialog::Accepted)
        m_time = dialog.Chosen();
    return true; // redrawn either way
}

void CTabTime::AddMenuItems(QMenu& menu)
{
    AddEntry(menu, g_strPageItems.SetTime, kCmdEdit);
    AddEntry(menu, g_strPageItems.ActualTime, kCmdActualTime);
    AddEntry(menu, g_strPageItems.Close, kCmdClose);
}

bool CTabTime::OnItemCommand(unsigned id)
{
    if (id != kCmdActualTime)
        return false;
    m_time = GetLocalTime();
    update();
    return true;
}

// ---- image ----

CTabImage::CTabImage(CTab* page, const ProtocolItem* record, const QRect& rect) : CTabFrameWnd(page, rect)
{
    // Takes only the name and the ratio flag. The pixels wait for the first Draw, so building a
    // page reads no pictures.
    if (record) {
        m_name = record->text;
        m_keepRatio = (record->Flags & ProtocolItem::kFlagKeepRatio) != 0;
    }
}

ProtocolItem* CTabImage::MakeProtocolItem() const
{
    auto* item = new ProtocolItem;
    FillRecordPlace(*item);
    item->Type = ProtocolItem::kImage;
    item->text = m_name;
    item->Flags = m_keepRatio ? ProtocolItem::kFlagKeepRatio : 0;
    return item;
}

// Clears the old picture first, so a failed load cannot leave the previous one on show. The
// picture counts as loaded only once the converted copy is in place.
bool CTabImage::LoadPicture()
{
    m_loaded = false;
    m_picture = QImage();
    CTab* page = GetPage();
    I_Db* db = page ? page->GetDb() : nullptr;
    if (!db || m_name.isEmpty())
        return false;
    QImage* picture = nullptr;
    const bool read = db->LoadImageByName(m_name, picture);
    // Takes ownership before any check, so the picture is freed on every way out, also when the
    // read reports failure.
    std::unique_ptr<QImage> owned(picture);
    if (!read || !owned || owned->isNull())
        return false;
    // Opaque magenta is the transparent colour of stored pictures.
    QImage converted = owned->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < converted.height(); ++y) {
        // Valid because the image was converted to ARGB32, where each pixel is one QRgb.
        auto* line = reinterpret_cast<QRgb*>(converted.scanLine(y));
        for (int x = 0; x < converted.width(); ++x) {
            // An exact match: a pixel of 254, 0, 255 stays visible. Images scaled or compressed
            // with loss may therefore keep a coloured fringe.
            if (line[x] == qRgba(255, 0, 255, 255))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    m_picture = std::move(converted);
    m_loaded = true;
    return true;
}

void CTabImage::Draw(QPainter& painter, const QRect& r, bool)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    CTab* page = GetPage();
    // Red marks an item without a page, since the page is its only way to the database.
    if (!page) {
        painter.fillRect(r, QColor(255, 0, 0));
        return;
    }
    painter.fillRect(r, Qt::white);
    if (m_name.isEmpty()) {
        DrawCentredLine(painter, r, g_strTabImage.ImageNoteDefined);
        return;
    }
    // After a failure m_loaded stays false, so each repaint asks the database again and a picture
    // added later appears by itself.
    if (!m_loaded && !LoadPicture()) {
        DrawCentredLine(painter, r,
                        FillOnePlaceholder(g_strTabImage.ImageNotFoundFmt, QStringLiteral("Image '%s' not found"), m_name));
        return;
    }
    // With the ratio kept the picture may cover only part of the box, and the rest stays white
    // from the fill above.
    const QRect target = m_keepRatio ? FitKeepRatio(r, m_picture.size()) : r;
    painter.fillRect(target, Qt::white);
    painter.drawImage(target, m_picture);
}

// Asks for a picture and takes over its name. The page's own picker goes before the global one,
// and without either nothing changes. After a pick the result is true even if the row could not be
// read.
bool CTabImage::Edit()
{
    CTab* page = GetPage();
    I_Db* db = page ? page->GetDb() : nullptr;
    // -1 stands for no current picture, whether there is no database or the name is unknown. The
    // picker gets it as the present choice.
    int id = -1;
    if (!db || !db->FindImageId(m_name, id))
        id = -1;
    const bool hadPicture = id != -1;
    int chosen = id;
    bool picked = false;
    if (page && page->PickImage)
        picked = page->PickImage(db, id, chosen);
    else if (page && GetPageImagePicker())
        picked = GetPageImagePicker()(page, db, id, chosen);
    if (!picked) {
        setFocus();
        return false;
    }
    tImage row;
    if (db && db->ReadImage(chosen, row)) {
        m_name = row.Name;
        LoadPicture();
        // Only an item that had no known picture takes the natural size of the new one; replacing
        // a picture keeps the box the user has set. The page needs no null check here, because
        // without a page nothing can be picked.
        if (!hadPicture && m_loaded) {
            // Moved by the item's position, because the rectangle is computed in the page's
            // coordinates and not the item's own.
            const QRect client = ClientRect().translated(pos());
            setGeometry(NaturalPictureRect(m_picture.size(), page->GetPageRect(), page->GetSheets(),
                                           page->GetPageFormat(), client.topLeft()));
            // The mouse release stores the place only after a drag, so a size set by code has to
            // be stored here.
            StoreRelativeRect();
        }
    }
    setFocus();
    return true;
}

void CTabImage::AddMenuItems(QMenu& menu)
{
    QMenu* ratio = menu.addMenu(g_strIconsDld.KeepRatio);
    // The two entries take their check marks from opposite values of one flag, so exactly one is
    // checked.
    AddEntry(*ratio, g_strIconsDld.On, kCmdRatioOn, m_keepRatio, true);
    AddEntry(*ratio, g_strIconsDld.Off, kCmdRatioOff, !m_keepRatio, true);
    AddEntry(menu, g_strIconsDld.SelectImage, kCmdSelect);
    AddEntry(menu, g_strPageItems.Close, kCmdClose);
}

bool CTabImage::OnItemCommand(unsigned id)
{
    switch (id) {
    case kCmdRatioOn:
        m_keepRatio = true;
        break;
    case kCmdRatioOff:
        m_keepRatio = false;
        break;
    case kCmdSelect:
        // The result is not needed, since the item is redrawn below in either case.
        Edit();
        break;
    default:
        return false;
    }
    update();
    return true;
}

// ---- placeholder paragraph ----

CTabText2::CTabText2(CTab* page, const ProtocolItem*, const QRect& rect)
    : CTabFrameWnd(page, rect),
      // The box always shows its own text; a record's text is not read back.
      m_text(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor\n"
                            "incididunt ut labore et dolore magna aliqua."))
{
}

ProtocolItem* CTabText2::MakeProtocolItem() const
{
    auto* item = new ProtocolItem;
    FillRecordPlace(*item);
    item->Type = ProtocolItem::kPlainText;
    item->text = m_text;
    return item;
}

void CTabText2::Draw(QPainter& painter, const QRect& r, bool printing)
{
    if (printing)
        return; // shown on screen only
    painter.fillRect(r, Qt::white);
    QFont font = BaseFont();
    const CTab* page = qobject_cast<const CTab*>(parentWidget());
    // The font follows the page width: 1152 pixels give 12, 1920 give 20. A page of 40 pixels
    // would round to 0, which is why the size is held at 1 or more.
    const int size = page ? int(std::lround(page->GetPageRect().width() / 96.0)) : 12;
    font.setPixelSize(std::max(size, 1));
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignTop, m_text);
    painter.restore();
}

void CTabText2::AddMenuItems(QMenu& menu) { AddEntry(menu, g_strPageItems.Close, kCmdClose); }
