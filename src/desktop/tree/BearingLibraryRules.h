#pragma once

#include "model/dbinterface/BearingRec.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CPVX_MDB_SRV;
class I_InfoWnd;

// What the bearing library dialogs ask and tell the user; the dialogs answer
// with message boxes and file dialogs, tests with a script.
class IBearingPrompts
{
public:
    enum class Icon { Info, Warning, Error };
    virtual ~IBearingPrompts() = default;

    virtual void Tell(Icon icon, const QString& caption, const QString& text) = 0;
    virtual bool AskYesNo(const QString& caption, const QString& text) = 0;
    // The "Save as" name dialog; false on Cancel.
    virtual bool AskName(const QString& initial, QString& name) = 0;
    // Several found bearings: the chosen index, -1 on Cancel.
    virtual int ChooseFound(const std::vector<BearingRec>& found) = 0;
    // A library file to import from; false on Cancel.
    virtual bool ChooseLibraryFile(QString& path) = 0;
    // The import dialog on that file; false unless it ended with OK.
    virtual bool RunImport(const QString& path, const QString& caption, std::vector<BearingRec>& chosen) = 0;
    virtual bool ChooseServiceDb(QString& path) = 0;
    // Where to save the converted library, starting with proposal.
    virtual bool ChooseTargetLibrary(const QString& proposal, QString& path) = 0;
    virtual std::unique_ptr<CPVX_MDB_SRV> MakeServiceReader() = 0;
};

// Sorts stably by name and fills the factors of the list: computed from the
// geometry (FTF as for a fixed inner ring) unless given directly, when
// geometry values of 0 become the no-value marker instead. Progress, when
// given, gets "%3.0f%%" every 100 bearings.
void PrepareBearingList(std::vector<BearingRec>& bearings, I_InfoWnd* progress);

// The find rule of both dialogs: the lines whose lower-cased names contain the
// lower-cased text, in list order. Texts of two characters or less find nothing
// and set tooShort.
std::vector<int> FindBearingLines(const std::vector<BearingRec>& bearings, const QString& text, bool& tooShort);
// Find with its messages and the result choice: the line to select, or -1.
int RunBearingFind(const std::vector<BearingRec>& bearings, const QString& text, IBearingPrompts& prompts);

// The eight value boxes (NB, BD, PD, CA, FTF, BSF, BPFO, BPFI) and the mode.
struct BearingBoxes
{
    std::array<QString, 8> text;
    bool coefficients = false; // else "Sizes"
};

// The rules of the user bearing library dialog; the library stays sorted by name.
class BearingUserRules
{
public:
    explicit BearingUserRules(IBearingPrompts& prompts);

    // Reads the library; no file yet gives an empty one, other failures are told.
    void Load(const QString& path);
    // Writes the library; a failure is told. Returns the result code.
    int Close(const QString& path);

    const std::vector<BearingRec>& Library() const { return m_library; }
    std::vector<BearingRec>& Library() { return m_library; }

    // Geometry boxes enabled in "Sizes" mode, factor boxes in "Coefficients".
    static bool GeometryEnabled(bool coefficients) { return !coefficients; }
    // Reads the boxes through ParseBearingValue; in "Sizes" mode the factors
    // are computed (FTF for a fixed inner ring).
    static BearingRec ReadBoxes(const BearingBoxes& boxes);
    static bool IsComplete(const BearingBoxes& boxes);
    // The first box of the mode whose text is neither empty, "< None >" nor a
    // number; -1 when there is none.
    static int NotNumberBox(const BearingBoxes& boxes);
    // The name of a box as its label shows it, without the colon.
    static QString BoxName(int box);
    // The four computed-value fields: factors in "Sizes" mode with all four
    // geometry values, else "-".
    static std::array<QString, 4> ComputedTexts(const BearingBoxes& boxes);
    static BearingBoxes BoxesOf(const BearingRec& bearing);
    static QString CounterText(int selected, int count);
    static bool DeleteEnabled(int selected) { return selected >= 1; }
    static bool SaveAsEnabled(int selected) { return selected <= 1; }

    // Each returns the line to select afterwards, or -1 when nothing changed.
    // selection: selected lines in ascending order.
    int SaveAs(const BearingBoxes& boxes, const std::vector<int>& selection);
    int Delete(const std::vector<int>& selection);
    int Import(const std::vector<int>& selection);
    // The service database converted to a library file; the dialog's own
    // library is not changed.
    void ImportFromServiceDb();

    // Appends the chosen bearings whose names the library lacks; returns how many.
    int AppendNew(const std::vector<BearingRec>& chosen);

private:
    int LineOf(const QString& name) const;

    IBearingPrompts& m_prompts;
    std::vector<BearingRec> m_library;
};

// The rules of the dialog that picks bearings out of one library file.
class BearingImportRules
{
public:
    // False (after telling the error) when the file does not read.
    bool Load(const QString& path, IBearingPrompts& prompts);
    const std::vector<BearingRec>& Bearings() const { return m_bearings; }
    // Copies of the selected lines, skipping names already chosen.
    void Add(const std::vector<int>& selection);
    const std::vector<BearingRec>& Chosen() const { return m_chosen; }
    // Chosen names joined with ", ", or "[count]" while none is chosen.
    QString InfoText() const;

private:
    std::vector<BearingRec> m_bearings;
    std::vector<BearingRec> m_chosen;
};
