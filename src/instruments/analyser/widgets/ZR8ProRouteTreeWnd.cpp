#include "instruments/analyser/widgets/ZR8ProRouteTreeWnd.h"

#include "graph/ColorScheme.h"
#include "instruments/Instrument.h"
#include "instruments/analyser/ZR8RouteItem.h"
#include "instruments/analyser/ZR8RouteRows.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QFont& RowFont(const CZR8RouteItem* node)
{
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    return scheme->Font(node && node->GetLevel() == 3 ? SchemeEntry::treeDtCell : SchemeEntry::treeBranch);
}

QColor Colour(uint32_t rgb) { return QColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF); }

} // namespace

CZR8ProRouteTreeWnd::CZR8ProRouteTreeWnd(CInstrumentProject* project, QWidget* parent)
    : CMyTree(parent), m_project(project)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CZR8ProRouteTreeWnd::ShowItem(I_TreeItem* item, bool keepExpanded) { AddItem(item, keepExpanded); }
void CZR8ProRouteTreeWnd::ShowItemTree(I_TreeItem* item) { AddItemTree(item); }

void CZR8ProRouteTreeWnd::DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const
{
    auto* node = dynamic_cast<CZR8RouteItem*>(item);
    if (!node)
        return;
    painter.save();
    // The scheme's font is shared with other threads' copies: draw with a copy.
    const QFont font = RowFont(node);
    painter.setFont(font);
    painter.setPen(Colour(ZR8RowTextColour(IsItemSelected(item), node->HasData())));
    const QString name = node->GetName();
    const QFontMetrics metrics(font);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    const QString result = ZR8ResultText(node->Definition());
    if (!result.isEmpty()) {
        const int x = ZR8ResultTextX(content.left(), metrics.horizontalAdvance(name));
        QRect rest = content;
        rest.setLeft(x);
        painter.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, result);
    }
    painter.restore();
}

int CZR8ProRouteTreeWnd::GetRowHeight(I_TreeItem* item) const
{
    return QFontMetrics(RowFont(dynamic_cast<CZR8RouteItem*>(item))).height();
}

void RegisterZR8RouteTreeWindow()
{
    RegisterZR8RouteTreeWnd([](CInstrumentProject* project, QObject* parent, IZR8RouteTreeView*& view) -> QObject* {
        auto* window = new CZR8ProRouteTreeWnd(project, qobject_cast<QWidget*>(parent));
        window->show();
        view = window;
        return window;
    });
}
