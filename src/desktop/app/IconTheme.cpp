/*
 * Turns a ribbon tab and an image index into an icon of the desktop theme. A fixed table maps the
 * pair to a theme name, RibbonIconName looks it up with range checks, and RibbonIcon asks Qt for
 * the icon of that name. SetUpIconTheme has to run before icons are asked for, since it sets the
 * search paths and the theme that QIcon uses. A pair without a name, or a name the theme lacks,
 * ends as a null icon.
 */
#include "app/IconTheme.h"

#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <vector>

namespace {

using Strip = std::map<int, const char*>;

// A strip's position in the vector is its tab number, so a strip put in the middle would shift the
// pictures of the tabs behind it. Gaps in the indexes mean "no picture". The table is built at the
// first call and lives until the program ends, so references into it stay valid.
const std::vector<Strip>& Strips()
{
    static const std::vector<Strip> strips = {
        // Tree
        {{0, "document-new"}, {1, "document-open"}, {2, "list-add"}, {3, "insert-table"}, {4, "edit-delete"},
         {5, "document-properties"}, {7, "edit-copy"}, {8, "edit-cut"}, {9, "edit-paste"}, {10, "expand-all"},
         {11, "collapse-all"}, {13, "office-chart-line"}, {14, "kt-remove-filters"}, {15, "view-filter"}, {16, "document-close"},
         {17, "window-duplicate"}, {18, "view-split-top-bottom"}, {19, "view-split-left-right"}, {20, "go-next"},
         {21, "go-down"}, {22, "dialog-ok-apply"}, {23, "view-calendar"}, {24, "edit-undo"}},
        // Graph
        {{0, "edit-select"}, {1, "draw-line"}, {2, "select-rectangular"}, {4, "measure"}, {5, "measure"},
         {6, "measure"}, {7, "measure"}, {8, "view-statistics"}, {9, "view-statistics"}, {10, "object-columns"},
         {11, "object-rows"}, {12, "zoom-in"}, {13, "window-duplicate"}, {14, "view-grid"},
         {15, "view-split-top-bottom"}, {16, "view-split-left-right"}, {17, "transform-move"}, {18, "edit-rename"},
         {19, "select-rectangular"}, {23, "office-chart-area"}, {24, "speedometer"}, {25, "go-up"},
         {26, "insert-text"}, {27, "zoom-fit-best"}, {28, "view-media-equalizer"}, {29, "office-chart-line"},
         {31, "view-grid"}, {32, "edit-find"}, {34, "view-hidden"}, {35, "object-columns"}, {36, "object-rows"},
         {37, "view-hidden"}, {38, "view-visible"}, {39, "office-chart-area"}, {40, "go-previous"}, {41, "go-next"}},
        // Report
        {{0, "document-new"}, {1, "document-open"}, {2, "document-close"}, {3, "document-save"}, {4, "edit-delete"},
         {5, "document-print"}, {6, "zoom-fit-best"}, {7, "edit-rename"}, {8, "insert-text"}, {9, "chronometer"},
         {10, "insert-image"}, {11, "view-statistics"}, {12, "document-save-as"}},
        // Route
        {{0, "document-new"}, {1, "edit-delete"}, {2, "edit-rename"}, {3, "list-remove"}, {4, "network-connect"},
         {5, "network-connect"}, {6, "network-connect"}},
        // Online
        {{0, "media-playback-start"}, {1, "media-playback-stop"}, {2, "network-connect"}, {3, "view-refresh"}},
        // Tools
        {{2, "configure"}, {3, "input-keyboard"}, {9, "measure"}, {10, "games-config-tiles"}, {11, "insert-image"},
         {12, "dialog-warning"}, {14, "edit-clear"}, {16, "system-users"}, {17, "im-user"}, {18, "system-log-out"}},
        // Help
        {{0, "help-about"}, {1, "help-contents"}, {3, "system-software-update"}},
    };
    return strips;
}

} // namespace

void SetUpIconTheme()
{
    // Starts from the paths Qt already has and appends only new ones, so no folder is listed twice
    // and the earlier ones are still searched first.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = data + QStringLiteral("/icons");
        if (!paths.contains(icons))
            paths << icons;
    }
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
}

QString RibbonIconName(int tab, int imageIndex)
{
    // The range check comes before the vector access. Tab 1 with image 12 gives "zoom-in"; tab 1
    // with image 3 falls into a gap and tab 7 lies behind the last strip, so both give an empty
    // string.
    if (tab < 0 || tab >= int(Strips().size()) || imageIndex < 0)
        return QString();
    const Strip& strip = Strips()[size_t(tab)];
    const auto it = strip.find(imageIndex);
    return it == strip.end() ? QString() : QString::fromLatin1(it->second);
}

QIcon RibbonIcon(int tab, int imageIndex)
{
    const QString name = RibbonIconName(tab, imageIndex);
    // Asking the theme first makes the missing case a plain null icon that the caller can test
    // with isNull.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return QIcon();
    return QIcon::fromTheme(name);
}

QIcon ApplicationIcon()
{
    return QIcon::hasThemeIcon(QStringLiteral("office-chart-line")) ? QIcon::fromTheme(QStringLiteral("office-chart-line"))
                                                                     : QIcon();
}
