#include "app/RibbonBar.h"

#include "app/AppLook.h"
#include "app/IconTheme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kSmallRows = 3;
constexpr char kIdProperty[] = "pvxCommandId";

// A large button's text on two lines, split at the blank nearest the middle,
// so the panels keep the width of their pictures.
QString TwoLineText(const QString& text)
{
    if (text.size() < 9)
        return text;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    }
    if (best < 0)
        return text;
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

// A ribbon button; with a drop-down beside its command it keeps room for the
// arrow, which the tool button leaves out of its size below the icon.
class CRibbonButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        QSize size = QToolButton::sizeHint();
        if (toolButtonStyle() != Qt::ToolButtonTextUnderIcon) {
            // Small, the style takes the arrow's room from the text and cuts it.
            if (menu() && popupMode() == QToolButton::MenuButtonPopup)
                size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 8;
            return size;
        }
        int width = std::max(iconSize().width(), TextWidth()) + 10;
        if (menu() && popupMode() == QToolButton::MenuButtonPopup)
            width += 2 * style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 8;
        size.setWidth(std::max(size.width(), width));
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    // The widest line of the text under the icon. The layouts ask for the size
    // again and again while the panels are fitted, so the lines are measured
    // anew only when the text, the font or the resolution changed.
    int TextWidth() const
    {
        const QString text = defaultAction() ? defaultAction()->iconText() : QString();
        const int dpi = logicalDpiY();
        if (m_measured && text == m_measuredText && font() == m_measuredFont && dpi == m_measuredDpi)
            return m_textWidth;
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        m_measured = true;
        m_measuredText = text;
        m_measuredFont = font();
        m_measuredDpi = dpi;
        m_textWidth = widest;
        return widest;
    }

    mutable bool m_measured = false;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_measuredDpi = 0;
    mutable int m_textWidth = 0;
};

// The elements of one panel in one of three sizes (see FitRibbonPanels). The
// element widgets stay the same in every size; small turns the large buttons
// into small ones in columns of three, collapsed shows one button whose menu
// holds the panel's commands, filled anew each time it opens.
class RibbonPanelWidget : public QWidget
{
public:
    RibbonPanelWidget(const QString& caption, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ribbonPanel"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(3, 2, 3, 1);
        outer->setSpacing(1);
        m_body = new QWidget(this);
        m_grid = new QGridLayout(m_body);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(1);
        m_grid->setVerticalSpacing(0);
        outer->addWidget(m_body, 1);
        m_collapsed = new CRibbonButton(this);
        m_collapsed->setObjectName(QStringLiteral("ribbonCollapsedPanel"));
        m_collapsed->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        m_collapsed->setIconSize(QSize(kLargeIcon, kLargeIcon));
        m_collapsed->setAutoRaise(true);
        m_collapsed->setPopupMode(QToolButton::InstantPopup);
        m_collapsed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_collapsedMenu = new QMenu(m_collapsed);
        m_collapsed->setText(TwoLineText(caption));
        m_collapsed->setToolTip(caption);
        m_collapsed->setMenu(m_collapsedMenu);
        connect(m_collapsedMenu, &QMenu::aboutToShow, this, [this]() { FillCollapsedMenu(); });
        m_collapsed->hide();
        outer->addWidget(m_collapsed, 1, Qt::AlignTop | Qt::AlignHCenter);
        m_caption = new QLabel(caption, this);
        m_caption->setObjectName(QStringLiteral("ribbonPanelCaption"));
        m_caption->setAlignment(Qt::AlignCenter);
        outer->addWidget(m_caption);
    }

    QWidget* Body() const { return m_body; }
    QToolButton* CollapsedButton() const { return m_collapsed; }

    // A large button (its two-line text kept for the large size), or a small
    // button or check box; action: the element's command.
    void AddElement(QWidget* widget, QAction* action, bool large)
    {
        // Only a text put on two lines is the action's own icon text.
        const QString text = action ? action->iconText() : QString();
        m_elements.push_back({widget, action, large, text.contains(QLatin1Char('\n')) ? text : QString()});
        if (large && action && !action->icon().isNull() && m_collapsed->icon().isNull())
            m_collapsed->setIcon(action->icon());
    }

    RibbonPanelSize Size() const { return m_size; }

    void SetSize(RibbonPanelSize size)
    {
        m_size = size;
        while (QLayoutItem* item = m_grid->takeAt(0))
            delete item;
        const bool collapsed = size == RibbonPanelSize::Collapsed;
        int column = 0;
        int row = 0;
        for (const Element& e : m_elements) {
            auto* button = qobject_cast<QToolButton*>(e.widget);
            if (e.large && button) {
                const bool small = size != RibbonPanelSize::Large;
                if (!button->icon().isNull())
                    button->setToolButtonStyle(small ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
                button->setIconSize(small ? QSize(kSmallIcon, kSmallIcon) : QSize(kLargeIcon, kLargeIcon));
                e.action->setIconText(small ? QString() : e.largeText);
            }
            if (e.large && size == RibbonPanelSize::Large) {
                if (row > 0)
                    ++column;
                m_grid->addWidget(e.widget, 0, column++, kSmallRows, 1, Qt::AlignTop | Qt::AlignLeft);
                row = 0;
                continue;
            }
            m_grid->addWidget(e.widget, row, column, Qt::AlignTop | Qt::AlignLeft);
            if (++row == kSmallRows) {
                row = 0;
                ++column;
            }
        }
        m_grid->setRowStretch(kSmallRows, 1);
        m_body->setVisible(!collapsed);
        m_caption->setVisible(!collapsed);
        m_collapsed->setVisible(collapsed);
        if (collapsed)
            FillCollapsedMenu();
        m_grid->invalidate();
        // The outer layout keeps the body's last size hint until told.
        m_body->updateGeometry();
        layout()->invalidate();
        updateGeometry();
    }

    // The width of each size and the height of the tallest, measured once.
    RibbonPanelWidths Widths()
    {
        if (!m_measured)
            Measure();
        return m_widths;
    }
    int TallestHeight()
    {
        if (!m_measured)
            Measure();
        return m_height;
    }
    void ForgetWidths() { m_measured = false; }
    // Shown, the elements may have another style, font or screen than when
    // measured; only then are the widths taken again.
    void ForgetWidthsIfRestyled()
    {
        if (m_measured && LookKey() != m_measuredLook)
            m_measured = false;
    }

private:
    struct Element
    {
        QWidget* widget = nullptr;
        QAction* action = nullptr;
        bool large = false;
        QString largeText;
    };

    // What the widths depend on besides the texts, icons and sizes set here.
    QString LookKey() const
    {
        QString key = QString::number(logicalDpiX()) + QLatin1Char('/') + QString::number(quintptr(style()), 16);
        for (const Element& e : m_elements)
            key += QLatin1Char('|') + e.widget->font().key() + QLatin1Char('/') +
                   QString::number(quintptr(e.widget->style()), 16);
        return key;
    }

    void Measure()
    {
        const RibbonPanelSize kept = m_size;
        int* widths[] = {&m_widths.large, &m_widths.small, &m_widths.collapsed};
        const RibbonPanelSize sizes[] = {RibbonPanelSize::Large, RibbonPanelSize::Small, RibbonPanelSize::Collapsed};
        m_height = 0;
        // From the parts' own hints: the layouts above them may hold old ones.
        const QMargins margins = layout()->contentsMargins();
        const int spacing = layout()->spacing();
        for (int i = 0; i < 3; ++i) {
            SetSize(sizes[i]);
            QSize hint;
            if (sizes[i] == RibbonPanelSize::Collapsed) {
                hint = m_collapsed->sizeHint();
            } else {
                const QSize body = m_grid->totalSizeHint();
                const QSize caption = m_caption->sizeHint();
                hint = QSize(std::max(body.width(), caption.width()), body.height() + spacing + caption.height());
            }
            *widths[i] = hint.width() + margins.left() + margins.right();
            m_height = std::max(m_height, hint.height() + margins.top() + margins.bottom());
        }
        SetSize(kept);
        m_measured = true;
        m_measuredLook = LookKey();
    }

    // Every command of the panel: plain ones as they are, drop-downs as sub-menus
    // (a command with a drop-down first, then its entries).
    void FillCollapsedMenu()
    {
        m_collapsedMenu->clear();
        for (const Element& e : m_elements) {
            if (!e.action || !e.action->isVisible())
                continue;
            auto* button = qobject_cast<QToolButton*>(e.widget);
            QMenu* menu = button ? button->menu() : nullptr;
            if (!menu) {
                m_collapsedMenu->addAction(e.action);
                continue;
            }
            QMenu* sub = m_collapsedMenu->addMenu(e.action->icon(), e.action->text());
            if (button->popupMode() != QToolButton::InstantPopup) {
                sub->addAction(e.action);
                sub->addSeparator();
            }
            sub->addActions(menu->actions());
        }
    }

    std::vector<Element> m_elements;
    QWidget* m_body = nullptr;
    QGridLayout* m_grid = nullptr;
    QLabel* m_caption = nullptr;
    CRibbonButton* m_collapsed = nullptr;
    QMenu* m_collapsedMenu = nullptr;
    RibbonPanelSize m_size = RibbonPanelSize::Large;
    RibbonPanelWidths m_widths;
    QString m_measuredLook;
    int m_height = 0;
    bool m_measured = false;
};

} // namespace

CMyMFCRibbonBar::CMyMFCRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    // The ribbon's texts a point smaller than the windows', as ribbons show them.
    QFont small = font();
    if (small.pointSizeF() > 8.0)
        small.setPointSizeF(small.pointSizeF() - 1.0);
    setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 0);
    m_tabBar = new QTabBar(this);
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->installEventFilter(this);
    row->addWidget(m_tabBar);
    row->addStretch(1);

    m_minimizeButton = new QToolButton(this);
    m_minimizeButton->setAutoRaise(true);
    m_minimizeButton->setArrowType(Qt::UpArrow);
    m_minimizeButton->setToolTip(AppText("Ribbon", "RIB_MINIMIZE", "Minimize Ribbon"));
    connect(m_minimizeButton, &QToolButton::clicked, this, [this]() { SetMinimized(!m_minimized); });
    row->addWidget(m_minimizeButton);

    // The Style button of the tab row: the visual looks.
    auto* style = new QToolButton(this);
    style->setText(QStringLiteral("Style"));
    style->setToolTip(QStringLiteral("Modify Visual Studio"));
    style->setStatusTip(QStringLiteral("Choose an Office 2007 Style"));
    style->setAutoRaise(true);
    style->setPopupMode(QToolButton::InstantPopup);
    auto* looks = new QMenu(style);
    for (const LookEntry& look : GetLookEntries()) {
        QAction* a = looks->addAction(QString::fromUtf8(look.text));
        a->setData(look.id);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, id = look.id]() { Q_EMIT CommandTriggered(id); });
        m_actions.push_back(a);
    }
    style->setMenu(looks);
    row->addWidget(style);
    layout->addLayout(row);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonPanels"));
    layout->addWidget(m_pages);
    connect(m_tabBar, &QTabBar::tabBarClicked, this, &CMyMFCRibbonBar::OnTabBarClicked);
}

QAction* CMyMFCRibbonBar::MakeAction(int id, const QString& text, int tab, int smallImage, int largeImage,
                                     bool checkable)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    action->setCheckable(checkable);
    const int image = largeImage >= 0 ? largeImage : smallImage;
    if (image >= 0) {
        if (IsTabBuilt(tab)) {
            QIcon icon = RibbonIcon(tab, image);
            if (!icon.isNull())
                action->setIcon(icon);
        } else if (tab >= 0 && tab < int(m_pendingIcons.size())) {
            m_pendingIcons[size_t(tab)].emplace_back(action, image);
        }
    }
    action->setProperty(kIdProperty, id);
    if (id != 0)
        connect(action, &QAction::triggered, this, [this, id]() { Q_EMIT CommandTriggered(id); });
    m_actions.push_back(action);
    return action;
}

QMenu* CMyMFCRibbonBar::MakeMenu(int tab, const RibbonElement& element)
{
    // The ribbon owns the menu: its button comes only with the tab's first show.
    auto* menu = new QMenu(this);
    for (const RibbonSubItem& sub : element.subItems) {
        if (sub.role == RibbonRole::Templates) {
            QMenu* templates = menu->addMenu(AppText(sub.text));
            QAction* a = templates->menuAction();
            a->setData(sub.id);
            m_roleActions[RibbonRole::Templates] = a;
            m_roleTabs[RibbonRole::Templates] = tab;
            m_actions.push_back(a);
            continue;
        }
        QAction* a = MakeAction(sub.id, AppText(sub.text), tab, sub.smallImage, -1, false);
        menu->addAction(a);
    }
    return menu;
}

CMyMFCRibbonBar::ElementSlot CMyMFCRibbonBar::MakeSlot(int tab, const RibbonElement& element)
{
    ElementSlot slot;
    if (element.kind == RibbonElementKind::CheckBox) {
        slot.action = MakeAction(element.id, AppText(element.text), tab, -1, -1, true);
    } else {
        const bool large = element.largeImage >= 0;
        slot.action = MakeAction(element.id, AppText(element.text), tab, element.smallImage,
                                 large ? element.largeImage : -1, false);
        // The tool button cuts a text on two lines beside a drop-down arrow.
        if (large && element.subItems.empty() && element.role == RibbonRole::None)
            slot.action->setIconText(TwoLineText(slot.action->text()));
        if (!element.subItems.empty())
            slot.menu = MakeMenu(tab, element);
    }
    if (element.role != RibbonRole::None) {
        m_roleActions[element.role] = slot.action;
        m_roleTabs[element.role] = tab;
        m_roleSlots[element.role] = {tab, m_slots[size_t(tab)].size()};
    }
    return slot;
}

QWidget* CMyMFCRibbonBar::MakeLargeButton(const RibbonElement& element, ElementSlot& slot, QWidget* parent)
{
    auto* button = new CRibbonButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setAutoRaise(true);
    return FinishButton(element, slot, button);
}

QWidget* CMyMFCRibbonBar::MakeSmallElement(const RibbonElement& element, ElementSlot& slot, QWidget* parent)
{
    if (element.kind == RibbonElementKind::CheckBox) {
        auto* box = new QCheckBox(AppText(element.text), parent);
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        QAction* action = slot.action;
        // The state the command had before its tab first showed.
        box->setChecked(action->isChecked());
        box->setEnabled(action->isEnabled());
        // The box shows the action's state; a click runs the command, whose
        // handler decides the new state at the next refresh.
        connect(box, &QCheckBox::clicked, action, [action, box]() {
            box->setChecked(action->isChecked());
            action->trigger();
        });
        connect(action, &QAction::changed, box, [action, box]() {
            box->setChecked(action->isChecked());
            box->setEnabled(action->isEnabled());
        });
        return box;
    }
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setAutoRaise(true);
    return FinishButton(element, slot, button);
}

QToolButton* CMyMFCRibbonBar::FinishButton(const RibbonElement& element, ElementSlot& slot, QToolButton* button)
{
    button->setDefaultAction(slot.action);
    if (slot.action->icon().isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (slot.menu) {
        button->setMenu(slot.menu);
        button->setPopupMode(OpensMenuOnly(element) ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
    slot.button = button;
    // Never narrower than its text: a narrow window turns the panels small (FitTab).
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return button;
}

QWidget* CMyMFCRibbonBar::BuildPanel(const RibbonPanel& panel, ElementSlot* slots, QWidget* parent)
{
    auto* frame = new RibbonPanelWidget(AppText(panel.text), parent);
    for (size_t e = 0; e < panel.elements.size(); ++e) {
        const RibbonElement& element = panel.elements[e];
        const bool large = element.kind == RibbonElementKind::Button && element.largeImage >= 0;
        QWidget* widget = large ? MakeLargeButton(element, slots[e], frame->Body())
                                : MakeSmallElement(element, slots[e], frame->Body());
        frame->AddElement(widget, slots[e].action, large);
        slots[e].panel = frame;
    }
    frame->SetSize(RibbonPanelSize::Large);
    return frame;
}

bool CMyMFCRibbonBar::IsTabBuilt(int tab) const
{
    return tab >= 0 && tab < int(m_built.size()) && m_built[size_t(tab)];
}

void CMyMFCRibbonBar::Build(const std::vector<RibbonTab>& layout)
{
    m_layout = layout;
    m_built.assign(layout.size(), false);
    m_pendingIcons.resize(layout.size());
    m_slots.resize(layout.size());
    m_panels.resize(layout.size());
    for (size_t t = 0; t < layout.size(); ++t) {
        const RibbonTab& tab = layout[t];
        const QString text = AppText(tab.text);
        m_tabTexts.push_back(text);
        m_visible.push_back(true);
        const int index = m_tabBar->addTab(text);
        m_tabBar->setTabToolTip(index, QStringLiteral("%1 (Alt+%2)").arg(text, QString(tab.keyTip)));
        auto* scroll = new QScrollArea(m_pages);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setWidgetResizable(true);
        auto* page = new QWidget(scroll);
        page->setObjectName(QStringLiteral("ribbonPage"));
        // In its place before the panels are made: moving a filled page into the
        // viewport would polish every button of it once more.
        scroll->setWidget(page);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(0);
        for (const RibbonPanel& panel : tab.panels) {
            for (const RibbonElement& element : panel.elements)
                m_slots[t].push_back(MakeSlot(int(t), element));
        }
        scroll->installEventFilter(this);
        m_scrolls.push_back(scroll);
        m_pages->addWidget(scroll);
        // Key tip: Alt and the tab's digit selects it.
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + tab.keyTip), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, t]() { SetActiveCategory(int(t)); });
    }
    if (layout.empty())
        return;
    EnsureTabBuilt(0);
    // The tabs not yet shown take the first one's height, so that the ribbon
    // keeps its height as they come (their panels have the same rows).
    for (size_t t = 1; t < m_scrolls.size(); ++t)
        m_scrolls[t]->setFixedHeight(m_scrolls[0]->minimumHeight());
    m_pages->setCurrentIndex(0);
    m_tabBar->setCurrentIndex(0);
    // From here on the bar's own moves (wheel, arrow keys) go the way of a click.
    connect(m_tabBar, &QTabBar::currentChanged, this, &CMyMFCRibbonBar::OnTabBarChanged, Qt::UniqueConnection);
}

void CMyMFCRibbonBar::EnsureTabBuilt(int tab)
{
    if (tab < 0 || tab >= int(m_layout.size()) || m_built[size_t(tab)])
        return;
    m_built[size_t(tab)] = true;
    for (const auto& [action, image] : m_pendingIcons[size_t(tab)]) {
        QIcon icon = RibbonIcon(tab, image);
        if (!icon.isNull())
            action->setIcon(icon);
    }
    m_pendingIcons[size_t(tab)].clear();
    QScrollArea* scroll = m_scrolls[size_t(tab)];
    QWidget* page = scroll->widget();
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    const RibbonTab& layout = m_layout[size_t(tab)];
    std::vector<QWidget*>& panels = m_panels[size_t(tab)];
    ElementSlot* slots = m_slots[size_t(tab)].data();
    int tallest = 0;
    for (size_t p = 0; p < layout.panels.size(); ++p) {
        if (p > 0) {
            auto* line = new QFrame(page);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            row->addWidget(line);
        }
        auto* panel = static_cast<RibbonPanelWidget*>(BuildPanel(layout.panels[p], slots, page));
        slots += layout.panels[p].elements.size();
        tallest = std::max(tallest, panel->TallestHeight());
        panels.push_back(panel);
        row->addWidget(panel);
    }
    row->addStretch(1);
    // The panels fit the width by their sizes; the scroll bar is left for
    // windows too narrow for every panel collapsed, and needs its room then.
    const QMargins margins = row->contentsMargins();
    scroll->setFixedHeight(std::max(page->sizeHint().height(), tallest + margins.top() + margins.bottom()) +
                           scroll->horizontalScrollBar()->sizeHint().height());
}

void CMyMFCRibbonBar::FitTab(int tab)
{
    if (!IsTabBuilt(tab))
        return;
    QScrollArea* scroll = m_scrolls[size_t(tab)];
    QWidget* page = scroll->widget();
    const std::vector<QWidget*>& panels = m_panels[size_t(tab)];
    // What the row takes beside the panels: its margins and the lines between.
    const QMargins margins = page->layout()->contentsMargins();
    int overhead = margins.left() + margins.right();
    std::vector<RibbonPanelWidths> widths;
    for (QWidget* panel : panels)
        widths.push_back(static_cast<RibbonPanelWidget*>(panel)->Widths());
    for (QFrame* line : page->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (line->frameShape() == QFrame::VLine)
            overhead += line->sizeHint().width();
    }
    const std::vector<RibbonPanelSize> sizes = FitRibbonPanels(widths, scroll->width() - overhead);
    for (size_t p = 0; p < panels.size(); ++p) {
        auto* panel = static_cast<RibbonPanelWidget*>(panels[p]);
        if (panel->Size() != sizes[p])
            panel->SetSize(sizes[p]);
    }
}

int CMyMFCRibbonBar::GetTabCount() const
{
    return m_tabBar->count();
}

QString CMyMFCRibbonBar::GetTabText(int tab) const
{
    return tab >= 0 && tab < int(m_tabTexts.size()) ? m_tabTexts[size_t(tab)] : QString();
}

int CMyMFCRibbonBar::GetActiveTab() const
{
    // The tab whose panels show; the bar may be a step ahead while a change is asked.
    return m_pages->currentIndex();
}

bool CMyMFCRibbonBar::SetActiveCategory(int tab)
{
    if (tab < 0 || tab >= GetTabCount() || !IsCategoryVisible(tab))
        return false;
    if (tab == GetActiveTab()) {
        if (m_minimized)
            SetMinimized(false);
        return true;
    }
    if (m_tabChanging && !m_tabChanging(tab))
        return false;
    EnsureTabBuilt(tab);
    // Panels first: the bar's change then finds the tab active already.
    m_pages->setCurrentIndex(tab);
    m_tabBar->setCurrentIndex(tab);
    return true;
}

void CMyMFCRibbonBar::OnTabBarClicked(int tab)
{
    if (tab < 0)
        return;
    const int before = GetActiveTab();
    if (!SetActiveCategory(tab))
        m_tabBar->setCurrentIndex(before);
}

void CMyMFCRibbonBar::OnTabBarChanged(int tab)
{
    // The wheel or an arrow key moved the bar by itself: the panels follow (and
    // the frame is asked) as for a click; a refused change moves the bar back.
    const int shown = GetActiveTab();
    if (tab < 0 || tab == shown)
        return;
    if (!SetActiveCategory(tab)) {
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->setCurrentIndex(shown);
    }
}

void CMyMFCRibbonBar::ShowCategory(int tab, bool show)
{
    if (tab < 0 || tab >= GetTabCount())
        return;
    m_visible[size_t(tab)] = show;
    if (!show && GetActiveTab() == tab) {
        EnsureTabBuilt(0);
        m_pages->setCurrentIndex(0);
        m_tabBar->setCurrentIndex(0);
    }
    m_tabBar->setTabVisible(tab, show);
}

bool CMyMFCRibbonBar::IsCategoryVisible(int tab) const
{
    return tab >= 0 && tab < int(m_visible.size()) && m_visible[size_t(tab)];
}

QAction* CMyMFCRibbonBar::FindAction(int id) const
{
    for (QAction* a : m_actions) {
        if (a->data().toInt() == id)
            return a;
    }
    return nullptr;
}

QAction* CMyMFCRibbonBar::FindRoleAction(RibbonRole role) const
{
    const auto it = m_roleActions.find(role);
    return it == m_roleActions.end() ? nullptr : it->second;
}

void CMyMFCRibbonBar::SetSubItems(RibbonRole role, const std::vector<std::pair<int, QString>>& items, int smallImage)
{
    std::vector<RibbonSubItem> subs;
    for (const auto& [id, text] : items) {
        RibbonSubItem s;
        s.id = id;
        s.smallImage = smallImage;
        subs.push_back(s);
    }
    SetSubItems(role, subs);
    // The texts are run-time names, not language texts.
    std::vector<QAction*>& made = m_dynamic[role];
    for (size_t i = 0; i < made.size() && i < items.size(); ++i)
        made[i]->setText(items[i].second);
}

void CMyMFCRibbonBar::SetSubItems(RibbonRole role, const std::vector<std::tuple<int, QString, int>>& items)
{
    std::vector<RibbonSubItem> subs;
    for (const auto& [id, text, image] : items) {
        RibbonSubItem s;
        s.id = id;
        s.smallImage = image;
        subs.push_back(s);
    }
    SetSubItems(role, subs);
    std::vector<QAction*>& made = m_dynamic[role];
    for (size_t i = 0; i < made.size() && i < items.size(); ++i)
        made[i]->setText(std::get<1>(items[i]));
}

void CMyMFCRibbonBar::SetSubItems(RibbonRole role, const std::vector<RibbonSubItem>& items)
{
    QMenu* menu = nullptr;
    ElementSlot* slot = nullptr;
    if (role == RibbonRole::Templates) {
        QAction* templates = FindRoleAction(role);
        menu = templates ? templates->menu() : nullptr;
    } else {
        slot = RoleSlot(role);
        if (!slot || slot->action->isCheckable())
            return;
        menu = slot->menu;
    }
    QToolButton* button = slot ? slot->button : nullptr;
    const int roleTab = m_roleTabs.count(role) ? m_roleTabs[role] : -1;
    // A drop-down arrow more or less changes the panels' widths; other
    // entries in the same drop-down leave them.
    const bool hadMenu = menu != nullptr;
    const auto refit = [this, slot, roleTab, hadMenu]() {
        if (!slot || !slot->panel || (slot->menu != nullptr) == hadMenu)
            return;
        static_cast<RibbonPanelWidget*>(slot->panel)->ForgetWidths();
        QMetaObject::invokeMethod(this, [this, roleTab]() { FitTab(roleTab); }, Qt::QueuedConnection);
    };
    // The chosen sub-item's own command may refill its drop-down (a view
    // change refills the graph menus): the old items and menu go once the
    // event loop is back, not under their triggered signal.
    std::vector<QAction*>& made = m_dynamic[role];
    for (QAction* a : made) {
        m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), a), m_actions.end());
        if (roleTab >= 0 && roleTab < int(m_pendingIcons.size())) {
            auto& pending = m_pendingIcons[size_t(roleTab)];
            pending.erase(std::remove_if(pending.begin(), pending.end(), [a](const auto& p) { return p.first == a; }),
                          pending.end());
        }
        if (menu)
            menu->removeAction(a);
        a->deleteLater();
    }
    made.clear();
    if (items.empty()) {
        if (slot) {
            if (button) {
                button->setMenu(nullptr);
                button->setPopupMode(QToolButton::DelayedPopup);
            }
            if (menu)
                menu->deleteLater();
            slot->menu = nullptr;
        }
        refit();
        return;
    }
    if (!menu && slot) {
        menu = new QMenu(this);
        slot->menu = menu;
        if (button) {
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    if (!menu)
        return;
    const int tab = m_roleTabs.count(role) ? m_roleTabs[role] : 0;
    for (const RibbonSubItem& sub : items) {
        QAction* a = MakeAction(sub.id, AppText(sub.text), tab, sub.smallImage, -1, false);
        menu->addAction(a);
        made.push_back(a);
    }
    refit();
}

bool CMyMFCRibbonBar::SetRoleImage(RibbonRole role, int image)
{
    QAction* action = FindRoleAction(role);
    if (!action || GetRoleImage(role) == image)
        return false;
    m_roleImages[role] = image;
    const auto tab = m_roleTabs.find(role);
    const int roleTab = tab == m_roleTabs.end() ? 0 : tab->second;
    // The layout's image no longer comes when the tab first shows.
    if (roleTab >= 0 && roleTab < int(m_pendingIcons.size())) {
        auto& pending = m_pendingIcons[size_t(roleTab)];
        pending.erase(std::remove_if(pending.begin(), pending.end(), [action](const auto& p) { return p.first == action; }),
                      pending.end());
    }
    action->setIcon(RibbonIcon(roleTab, image));
    return true;
}

CMyMFCRibbonBar::ElementSlot* CMyMFCRibbonBar::RoleSlot(RibbonRole role)
{
    const auto it = m_roleSlots.find(role);
    if (it == m_roleSlots.end())
        return nullptr;
    return &m_slots[size_t(it->second.first)][it->second.second];
}

int CMyMFCRibbonBar::GetRoleImage(RibbonRole role) const
{
    const auto it = m_roleImages.find(role);
    return it == m_roleImages.end() ? -1 : it->second;
}

int CMyMFCRibbonBar::GetSubItemCount(RibbonRole role) const
{
    const auto it = m_dynamic.find(role);
    return it == m_dynamic.end() ? 0 : int(it->second.size());
}

std::vector<int> CMyMFCRibbonBar::GetSubItemIds(RibbonRole role) const
{
    std::vector<int> ids;
    const auto it = m_dynamic.find(role);
    if (it != m_dynamic.end()) {
        for (QAction* a : it->second)
            ids.push_back(a->data().toInt());
    }
    return ids;
}

void CMyMFCRibbonBar::SetMinimized(bool minimized)
{
    m_minimized = minimized;
    m_pages->setVisible(!minimized);
    m_minimizeButton->setArrowType(minimized ? Qt::DownArrow : Qt::UpArrow);
    updateGeometry();
    update();
}

bool CMyMFCRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a tab minimises or restores the panels.
    if (watched == m_tabBar && event->type() == QEvent::MouseButtonDblClick) {
        SetMinimized(!m_minimized);
        return true;
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        const auto it = std::find(m_scrolls.begin(), m_scrolls.end(), watched);
        if (it != m_scrolls.end()) {
            const int tab = int(it - m_scrolls.begin());
            // Shown, the buttons have their style's sizes.
            if (event->type() == QEvent::Show) {
                for (QWidget* panel : m_panels[size_t(tab)])
                    static_cast<RibbonPanelWidget*>(panel)->ForgetWidthsIfRestyled();
            }
            FitTab(tab);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMyMFCRibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Not while both mouse buttons are held down.
    if ((QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) == (Qt::LeftButton | Qt::RightButton))
        return;
    QMenu menu(this);
    QAction* shortcuts = menu.addAction(AppText("Ribbon", "RIB_SHORTCUTS", "Shortcuts Setting"));
    QAction* minimize = menu.addAction(AppText("Ribbon", "RIB_MINIMIZE", "Minimize Ribbon"));
    minimize->setCheckable(true);
    minimize->setChecked(m_minimized);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == minimize)
        SetMinimized(!m_minimized);
    else if (chosen == shortcuts)
        Q_EMIT CommandTriggered(RibbonCmd::Shortcuts); // the frame runs the keyboard dialog
}
