#pragma once

#include "common/Units.h"

#include <QString>

#include <vector>

class CDataCell;
class CDataCellSelection;
class I_Db;
class ICellDlgOwner;

// The rules of the data-cell dialog that need no window: its texts, which pages
// it shows, the template list and buttons, the scan for cells that still use a
// template and the unit of the limit pages. The dialog only shows what these give.
namespace DataCellDlgRules {

// Template ids 1 to 14 are the defaults every database has; they cannot be deleted.
inline constexpr int kLastDefaultTemplateId = 14;
// At most this many users of a template are listed before deleting is refused.
inline constexpr int kMaxListedTemplateUsers = 21;
// With this many cells or more the id label is hidden.
inline constexpr int kMaxIdLabelCells = 8;
// The name edit's text when the cells' names differ; OK then keeps every name.
inline constexpr const char* kVariousName = "---";

// Said when the database refused the cells' save without a word of its own.
QString CellNotStoredText();

// "%s Data Cell" with the kind's long name for one cell or cells of one kind, else "---".
QString MakeCaption(const CDataCellSelection& cells);
// The common name, or "---" when the names differ or there are no cells.
QString MakeNameText(const CDataCellSelection& cells);
// "[ID: 12, 13]" for fewer than 8 cells (null entries skipped, a new cell shows -1);
// false (label hidden) for 8 or more.
bool MakeIdLabel(const std::vector<CDataCell*>& cells, QString& text);

// Which pages the dialog creates. Tab order: images, or parameters and route;
// then bands, static limits, spectrum limits, stored records, online.
struct PageSet
{
    bool images = false;
    bool params = false;
    bool route = false;
    bool bands = false;
    bool statLimits = false;
    bool specLimits = false;
    bool editData = false;
    bool online = false;
};
// onlineDb: the first cell's database is an online database.
PageSet GetPageSet(const CDataCellSelection& cells, bool onlineDb);

// One entry of the template combo: entry 0 is "< No template >" with id 0.
struct TemplateEntry
{
    QString name;
    int id = 0;
};
struct TemplateList
{
    std::vector<TemplateEntry> entries;
    int selected = 0;
    bool commonKind = false; // the cells share one kind: the template controls may be used
};
// The combo's entries when the dialog opens: entry 0, then the cached templates of
// db whose kind equals the cells' common kind, in cache order; the entry of the
// first cell's SubType is selected.
TemplateList ListTemplates(const CDataCellSelection& cells, I_Db* db);

struct TemplateButtons
{
    bool combo = false;
    bool deleteTemplate = false;
    bool saveTemplate = false;
};
// anyData: some cell has stored data. Save as Template stays available for cells
// with data: it collects the page's values, which needs no empty cell.
TemplateButtons GetTemplateButtons(bool commonKind, bool anyData, int selectedIndex, int selectedId);

// Choosing a template asks "Rewrite current settings?" unless the page already
// follows a template or no parameter of new cells was touched yet.
bool MustAskBeforeTemplate(bool hasParamsPage, int pageTemplateId, bool settingsUntouched);

// Delete Template refuses entry 0 and the default templates.
bool IsDeletableTemplate(int selectedIndex, int templateId);
// The cells of db's tree (other than the edited ones, compared by id) whose
// SubType is templateId: full paths with the root's name, joined by ", " and a
// line break, at most 21, trailing separators trimmed. Empty when none uses it.
QString ListTemplateUsers(I_Db* db, int templateId, const std::vector<CDataCell*>& edited);

// Empty or only blanks, tabs, carriage returns and line feeds.
bool IsBlankName(const QString& name);
// Apostrophes and double quotes become "~"; "---" is returned as it stands.
QString CleanName(const QString& name);

// The unit the limit pages show values in; false with the "no unit" descriptor when
// the cells have no kind and display unit in common. owner may be null.
bool GetLimitsDisplayUnit(const std::vector<CDataCell*>& cells, const ICellDlgOwner* owner, UnitDesc& unit);

} // namespace DataCellDlgRules
