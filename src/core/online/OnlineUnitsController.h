#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CK2316_Unit;
class I_Db;
class I_InfoWnd;
class IOnlineUnit;
class OnlineUnitList;

// Command ids of the units list's context menu.
namespace OnlineUnitsCmd {
constexpr int Restart = 33872;
constexpr int Shutdown = 33874;
constexpr int DownloadGlobal = 33909;
constexpr int UploadGlobal = 33910;
constexpr int DownloadCell = 33913;
constexpr int UploadCell = 33914;
constexpr int ShowRegulators = 33916;
constexpr int ResetRegulators = 33925;
constexpr int Lock = 33950;
constexpr int Unlock = 33951;
constexpr int LockByPc = 33940;
constexpr int LockByDb = 33944;
constexpr int UnlockPc = 33941;
constexpr int UnlockDb = 33945;
constexpr int StartEngine = 33957;
constexpr int StopEngine = 33958;
constexpr int SaveLocalConfig = 33961;
} // namespace OnlineUnitsCmd

// The fields of the unit edit dialog.
struct UnitEditValues
{
    int type = 1;
    QString name;
    QString netId;
    QString comment;
    int enable = 1;
};

// The rules of the unit edit dialog.
namespace OnlineInstrEditRules {
// Six digits typed as network id become "<type>-<digits>" and name "<type>_<digits>".
bool ExpandSerial(const QString& typeText, const QString& typed, QString& netId, QString& name);
// Enter in the name or comment field closes the dialog only with both filled.
bool EnterCloses(const UnitEditValues& values);
// The message of the first check that fails in add mode (empty when all pass);
// field 0 network id, 1 name. Units marked deleted do not count.
QString ValidateAdd(const UnitEditValues& values, const OnlineUnitList* list, int& field);
} // namespace OnlineInstrEditRules

struct UnitMenuItem
{
    int id = 0;
    QString text;
    bool enabled = false;
};

// What the units dialog asks of its window; tests replace it.
class IOnlineUnitsUi
{
public:
    enum class Box { Error, Warning, Info };
    virtual ~IOnlineUnitsUi() = default;
    virtual void Message(Box box, const QString& text) = 0;
    virtual bool AskYesNo(const QString& text) = 0;
    // A file to write: the folder and plain name proposed; empty on Cancel.
    virtual QString AskSaveFile(const QString& filter, const QString& folder, const QString& name) = 0;
    // An existing file to read; empty on Cancel.
    virtual QString AskOpenFile(const QString& filter, const QString& name) = 0;
    // The program's own text viewer.
    virtual void ShowText(const QString& caption, const QString& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // May be null.
    virtual I_InfoWnd* Progress() = 0;
    // The edit dialog, modal; true on OK with the values accepted.
    virtual bool RunEditDialog(const QString& caption, bool addMode, UnitEditValues& values) = 0;
};

// The rules and actions of the online units dialog: rows, enable rules, the
// context menu and its commands, add, edit, delete, OK and Cancel. Widget free;
// user-interface thread only (unit operations block it, as the dialog shows).
class OnlineUnitsController
{
public:
    OnlineUnitsController(I_Db* db, IOnlineUnitsUi& ui);

    static QStringList ColumnTitles();
    // Width of each column in percent of the list's width.
    static std::vector<int> ColumnShares();
    // The columns' widths in pixels for a list clientWidth wide: each its
    // share, but never narrower than its title (titleWidths, the room each
    // title needs); the list scrolls sideways when they do not fit.
    static std::vector<int> ColumnWidths(int clientWidth, const std::vector<int>& titleWidths);
    static bool CanEdit(int selected) { return selected == 1; }
    static bool CanDelete(int selected) { return selected >= 1; }
    // The developer group exists only in debug builds or for an administrator.
    static bool DeveloperMenuAllowed();
    // The last component of a unit's path, reduced to one plain file name.
    static QString PlainFileName(const QString& remotePath, const QString& fallback);
    static QString RemoteFolder(const QString& remotePath);

    // Takes the unit list, pings every unit and reads the locks of the reachable ones.
    bool Open();
    void Refresh();
    OnlineUnitList* List() const { return m_list; }
    int RowCount() const { return int(m_rows.size()); }
    IOnlineUnit* Unit(int row) const;
    QStringList RowTexts(int row) const;
    int RowImage(int row) const;

    // Items of the context menu for the selected rows; empty without selection.
    std::vector<UnitMenuItem> Menu(const std::vector<int>& rows, bool developerKey) const;
    void RunCommand(int id, const std::vector<int>& rows);

    void Add();
    void Edit(const std::vector<int>& rows);
    // The row to select afterwards, -1 when none is left.
    int Delete(const std::vector<int>& rows);
    bool Ok();
    void Cancel();

    // The regulator values of the cells of points on any online unit.
    QString RegulatorReport(CK2316_Unit& unit);

private:
    void Rebuild();
    std::vector<IOnlineUnit*> Selected(const std::vector<int>& rows) const;
    // The one selected connected unit, after the boxes for none, several or a silent one.
    CK2316_Unit* SingleConnected(const std::vector<int>& rows);
    void RunOnAll(const std::vector<int>& rows, const QString& question, const QString& failedTitle,
                  const std::function<bool(IOnlineUnit*)>& action);
    void Download(const std::vector<int>& rows, const QString& remotePath);
    void Upload(const std::vector<int>& rows, const QString& remotePath);
    void LockOrUnlock(const std::vector<int>& rows, bool lock);
    void Developer(int id, const std::vector<int>& rows);

    I_Db* m_db;
    IOnlineUnitsUi& m_ui;
    OnlineUnitList* m_list = nullptr;
    std::vector<IOnlineUnit*> m_rows;
};
