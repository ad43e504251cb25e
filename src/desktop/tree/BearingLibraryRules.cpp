/*
 * Holds the decisions behind the bearing library dialogs, while questions and messages go out
 * through IBearingPrompts. Lists read from a file pass through PrepareBearingList, so they are
 * sorted by name and have their factors filled before a line number is handed out.
 * BearingUserRules edits one library in memory between Load and Close, and its editing methods
 * answer with the line to select. Adding and sorting move records, so a line number is good only
 * until the next change, and names are used to find a bearing again. BearingImportRules gathers
 * picked bearings, which BearingUserRules::Import then merges into the library.
 */
#include "tree/BearingLibraryRules.h"

#include "common/NumberText.h"
#include "db_server/PvxMdbSrv.h"
#include "model/BearingLibrary.h"
#include "platform/InfoWnd.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Exact comparison with the marker. A plain 0.0 must first be turned into the marker, as
// FillFactors does, to count as missing.
bool Has(double v)
{
    return v != kBearingNoValue;
}

// A nonzero Ver means the factors were given directly, so they are left alone and just the
// geometry is tidied. Otherwise all four factors are worked out anew and replace whatever the
// record held.
void FillFactors(BearingRec& b)
{
    if (b.Ver) {
        for (double* v : {&b.NB, &b.BD, &b.PD, &b.CA}) {
            if (*v == 0.0)
                *v = kBearingNoValue;
        }
        return;
    }
    CalcBPFI(b);
    CalcBPFO(b);
    const int32_t fixed = b.Fixed;
    // CalcFTF must see Fixed as 0 to give the inner ring result. The record's own value is put
    // back before CalcBSF, so the caller's Fixed survives.
    b.Fixed = 0;
    CalcFTF(b);
    b.Fixed = fixed;
    CalcBSF(b);
}

} // namespace

void PrepareBearingList(std::vector<BearingRec>& bearings, I_InfoWnd* progress)
{
    // The stable sort keeps bearings of equal name in their earlier order, so LineOf, which takes
    // the first match, goes on finding the same one.
    std::stable_sort(bearings.begin(), bearings.end(), CompareBearingNames);
    if (progress)
        progress->SetText(QStringLiteral("0%"));
    const std::size_t n = bearings.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (progress && i % 100 == 0 && i > 0)
            progress->SetText(QString::asprintf("%3.0f%%", 100.0 * double(i) / double(n)));
        FillFactors(bearings[i]);
    }
}

std::vector<int> FindBearingLines(const std::vector<BearingRec>& bearings, const QString& text, bool& tooShort)
{
    std::vector<int> found;
    const QString needle = text.toLower();
    // The length is taken from the text as typed, spaces included: "62" is too short, while "620"
    // is searched and matches "6204". The flag lets the caller tell a short text from a search
    // without hits.
    tooShort = needle.size() <= 2;
    if (tooShort)
        return found;
    for (std::size_t i = 0; i < bearings.size(); ++i) {
        if (bearings[i].Name.toLower().contains(needle))
            found.push_back(int(i));
    }
    return found;
}

int RunBearingFind(const std::vector<BearingRec>& bearings, const QString& text, IBearingPrompts& prompts)
{
    bool tooShort = false;
    const std::vector<int> found = FindBearingLines(bearings, text, tooShort);
    if (tooShort) {
        prompts.Tell(IBearingPrompts::Icon::Info, g_strCommon.Info, g_strBearings.Msg_shortText);
        return -1;
    }
    if (found.empty()) {
        prompts.Tell(IBearingPrompts::Icon::Info, g_strCommon.Info, g_strBearings.Msg_BearingsNotFound);
        return -1;
    }
    if (found.size() == 1)
        return found.front();
    std::vector<BearingRec> list;
    for (int line : found)
        list.push_back(bearings[std::size_t(line)]);
    const int chosen = prompts.ChooseFound(list);
    return chosen >= 0 && chosen < int(found.size()) ? found[std::size_t(chosen)] : -1;
}

BearingUserRules::BearingUserRules(IBearingPrompts& prompts)
    : m_prompts(prompts)
{
}

void BearingUserRules::Load(const QString& path)
{
    // Cleared first, so a failed read leaves an empty library and not the bearings of an earlier
    // call.
    m_library.clear();
    std::vector<BearingLibraryRecord> records;
    const int code = LoadBearingLibrary(records, path);
    if (code == BLC_Ok)
        RecordsToBearings(m_library, records);
    else if (code != BLC_FileNotFound)
        m_prompts.Tell(IBearingPrompts::Icon::Error, g_strCommon.Error, BearingLibraryErrorText(code));
    PrepareBearingList(m_library, nullptr);
}

int BearingUserRules::Close(const QString& path)
{
    std::vector<BearingLibraryRecord> records;
    BearingsToRecords(records, m_library);
    const int code = SaveBearingLibrary(records, path);
    if (code != BLC_Ok)
        m_prompts.Tell(IBearingPrompts::Icon::Error, g_strCommon.Error, BearingLibraryErrorText(code));
    return code;
}

BearingRec BearingUserRules::ReadBoxes(const BearingBoxes& boxes)
{
    BearingRec b;
    b.Ver = boxes.coefficients ? 1 : 0;
    // The order of the pointers must match the order of the boxes in BearingBoxes, as must the
    // arrays in BoxName and BoxesOf. All eight texts are parsed in both modes; in "Sizes" mode the
    // calculation below then overwrites the four factors.
    double* values[] = {&b.NB, &b.BD, &b.PD, &b.CA, &b.FTF, &b.BSF, &b.BPFO, &b.BPFI};
    for (int i = 0; i < 8; ++i)
        *values[i] = ParseBearingValue(boxes.text[std::size_t(i)]);
    if (!b.Ver) {
        CalcBPFI(b);
        CalcBPFO(b);
        CalcFTF(b); // Fixed is 0: inner ring
        CalcBSF(b);
    }
    return b;
}

bool BearingUserRules::IsComplete(const BearingBoxes& boxes)
{
    // Looks at the raw texts, so a box holding just a space passes here and is judged by its
    // parsed value below.
    if (std::all_of(boxes.text.begin(), boxes.text.end(), [](const QString& t) { return t.isEmpty(); }))
        return false;
    const BearingRec b = ReadBoxes(boxes);
    if (boxes.coefficients)
        return Has(b.FTF) && Has(b.BSF) && Has(b.BPFO) && Has(b.BPFI);
    // Only the four values of the chosen mode count. Sizes without factors are complete, and so
    // are factors without sizes.
    return Has(b.NB) && Has(b.BD) && Has(b.PD) && Has(b.CA);
}

int BearingUserRules::NotNumberBox(const BearingBoxes& boxes)
{
    // Boxes 0 to 3 hold the geometry and 4 to 7 the factors. Only the enabled half is checked: in
    // "Coefficients" mode "abc" in box 5 returns 5, while the same text in box 1 is passed over.
    const int first = GeometryEnabled(boxes.coefficients) ? 0 : 4;
    for (int i = first; i < first + 4; ++i) {
        const QString text = boxes.text[std::size_t(i)].trimmed();
        double value = 0.0;
        if (!text.isEmpty() && text != g_strCommon.None && !TryParseDouble(text, value))
            return i;
    }
    return -1;
}

QString BearingUserRules::BoxName(int box)
{
    const QString* labels[] = {&g_strBearings.BrgsDlgNB,  &g_strBearings.BrgsDlgBD,  &g_strBearings.BrgsDlgPD,
                               &g_strBearings.BrgsDlgCA,  &g_strBearings.BrgsDlgFTF, &g_strBearings.BrgsDlgBSF,
                               &g_strBearings.BrgsDlgBPFO, &g_strBearings.BrgsDlgBPFI};
    if (box < 0 || box >= 8)
        return {};
    QString name = labels[box]->trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    // Trimmed a second time for labels with a space before the colon: " NB :" becomes "NB :", then
    // "NB ", then "NB".
    return name.trimmed();
}

std::array<QString, 4> BearingUserRules::ComputedTexts(const BearingBoxes& boxes)
{
    std::array<QString, 4> out;
    out.fill(QStringLiteral("-"));
    if (boxes.coefficients)
        return out;
    const BearingRec b = ReadBoxes(boxes);
    if (!Has(b.NB) || !Has(b.BD) || !Has(b.PD) || !Has(b.CA))
        return out;
    // Same order as boxes 4 to 7, so entry i belongs beside factor box 4 + i.
    const double values[] = {b.FTF, b.BSF, b.BPFO, b.BPFI};
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = FormatBearingValue(values[i]);
    return out;
}

BearingBoxes BearingUserRules::BoxesOf(const BearingRec& b)
{
    BearingBoxes boxes;
    boxes.coefficients = b.Ver != 0;
    const double values[] = {b.NB, b.BD, b.PD, b.CA, b.FTF, b.BSF, b.BPFO, b.BPFI};
    for (int i = 0; i < 8; ++i)
        boxes.text[std::size_t(i)] = FormatBearingValue(values[i]);
    return boxes;
}

QString BearingUserRules::CounterText(int selected, int count)
{
    return QStringLiteral("%1 / %2").arg(selected).arg(count);
}

// Compares the whole name with case, unlike the search, so names differing only in case are two
// bearings. The scan does not rely on sorting, which lets AppendNew call it while new records
// still sit unsorted at the end.
int BearingUserRules::LineOf(const QString& name) const
{
    for (std::size_t i = 0; i < m_library.size(); ++i) {
        if (m_library[i].Name == name)
            return int(i);
    }
    return -1;
}

int BearingUserRules::SaveAs(const BearingBoxes& boxes, const std::vector<int>& selection)
{
    // A typing error is named, so that the user need not guess which box is wrong.
    if (const int box = NotNumberBox(boxes); box >= 0) {
        m_prompts.Tell(IBearingPrompts::Icon::Error, g_strCommon.Error,
                       FormatPrintf(g_strCommon.NotNumberFmt, {BoxName(box)}));
        return -1;
    }
    if (!IsComplete(boxes)) {
        m_prompts.Tell(IBearingPrompts::Icon::Info, g_strCommon.Info, g_strBearings.Msg_MissParams);
        return -1;
    }
    // An empty library has no line to select, so the first bearing can be saved without one.
    // Otherwise exactly one selected line is required, and its name is offered as the initial
    // name.
    if (!m_library.empty() && selection.size() != 1)
        return -1;
    const QString initial = m_library.empty() ? QString() : m_library[std::size_t(selection.front())].Name;
    QString name;
    if (!m_prompts.AskName(initial, name) || name.isEmpty())
        return -1;
    BearingRec stored = ReadBoxes(boxes);
    stored.Name = name;
    const int line = LineOf(name);
    // A name already in the library has its whole record replaced, which keeps SaveAs from
    // creating a second bearing of that name.
    if (line >= 0)
        m_library[std::size_t(line)] = stored;
    else
        m_library.push_back(stored);
    PrepareBearingList(m_library, nullptr);
    // Sorting may have moved the record, so its line is looked up by name again.
    return std::max(LineOf(name), 0);
}

int BearingUserRules::Delete(const std::vector<int>& selection)
{
    if (selection.empty())
        return -1;
    if (!m_prompts.AskYesNo(g_strCommon.Confirm, g_strBearings.Msg_DeleteBearings))
        return -1;
    std::vector<int> lines = selection;
    std::sort(lines.begin(), lines.end());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (*it >= 0 && *it < int(m_library.size()))
            m_library.erase(m_library.begin() + *it);
    }
    PrepareBearingList(m_library, nullptr);
    if (m_library.empty())
        return -1;
    return std::min(lines.front(), int(m_library.size()) - 1);
}

int BearingUserRules::AppendNew(const std::vector<BearingRec>& chosen)
{
    int added = 0;
    for (const BearingRec& b : chosen) {
        // Records added earlier in this loop are seen too. With A in the library and A, B, B
        // chosen, one B is added and the result is 1; the existing A is not overwritten. The
        // caller has to sort afterwards.
        if (LineOf(b.Name) >= 0)
            continue;
        m_library.push_back(b);
        ++added;
    }
    return added;
}

int BearingUserRules::Import(const std::vector<int>& selection)
{
    QString path;
    if (!m_prompts.ChooseLibraryFile(path))
        return -1;
    // QFileInfo::fileName is empty for a path ending in a slash, which would leave the import
    // dialog without a caption.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    std::vector<BearingRec> chosen;
    // After a cancelled import an existing selection is kept by returning -1; with nothing
    // selected, the first line is offered if there is one.
    if (!m_prompts.RunImport(path, QFileInfo(path).fileName(), chosen))
        return selection.empty() && !m_library.empty() ? 0 : -1;
    // The name is remembered instead of the line, since the merge and sort below can shift the
    // selected bearing.
    const QString remembered = selection.size() == 1 ? m_library[std::size_t(selection.front())].Name : QString();
    AppendNew(chosen);
    if (!chosen.empty())
        PrepareBearingList(m_library, nullptr);
    const int line = remembered.isEmpty() ? -1 : LineOf(remembered);
    if (line >= 0)
        return line;
    return m_library.empty() ? -1 : 0;
}

void BearingUserRules::ImportFromServiceDb()
{
    // Without a reader the method ends silently, before any file is asked for. The bearings travel
    // in local lists from the database through library records to the target file, so m_library
    // stays out of it.
    std::unique_ptr<CPVX_MDB_SRV> reader = m_prompts.MakeServiceReader();
    QString source;
    if (!reader || !m_prompts.ChooseServiceDb(source))
        return;
    if (!reader->ConnectFile(source)) {
        m_prompts.Tell(IBearingPrompts::Icon::Error, g_strCommon.Error, QStringLiteral("Can't connect mdb"));
        return;
    }
    std::vector<BearingRec> bearings;
    // A database that reads well but holds no bearings is reported like a failed read, so no empty
    // library file is written.
    if (!reader->ReadBearings(bearings) || bearings.empty()) {
        m_prompts.Tell(IBearingPrompts::Icon::Error, g_strCommon.Error, QStringLiteral("Can't read bearings"));
        return;
    }
    std::vector<BearingLibraryRecord> records;
    const int count = BearingsToRecords(records, bearings);
    QString target;
    if (!m_prompts.ChooseTargetLibrary(source, target))
        return;
    const int code = SaveBearingLibrary(records, target);
    const QString text = code == BLC_Ok
        ? QStringLiteral("Saved %1 bearings into '%2'").arg(count).arg(target)
        : QStringLiteral("Cant save %1 bearings into '%2' : code %3").arg(count).arg(target).arg(code);
    m_prompts.Tell(IBearingPrompts::Icon::Info, g_strCommon.Info, text);
}

bool BearingImportRules::Load(const QString& path, IBearingPrompts& prompts)
{
    m_bearings.clear();
    std::vector<BearingLibraryRecord> records;
    const int code = LoadBearingLibrary(records, path);
    // A missing file is told like any other failure here, whereas BearingUserRules::Load accepts
    // it as a new, empty library.
    if (code != BLC_Ok) {
        prompts.Tell(IBearingPrompts::Icon::Error, g_strCommon.Error, BearingLibraryErrorText(code));
        return false;
    }
    RecordsToBearings(m_bearings, records);
    PrepareBearingList(m_bearings, nullptr);
    return true;
}

void BearingImportRules::Add(const std::vector<int>& selection)
{
    std::vector<int> lines = selection;
    std::sort(lines.begin(), lines.end());
    for (int line : lines) {
        if (line < 0 || line >= int(m_bearings.size()))
            continue;
        const BearingRec& b = m_bearings[std::size_t(line)];
        const bool known = std::any_of(m_chosen.begin(), m_chosen.end(), [&](const BearingRec& c) { return c.Name == b.Name; });
        if (!known)
            m_chosen.push_back(b);
    }
}

QString BearingImportRules::InfoText() const
{
    // The count is that of the loaded bearings, not of the choice: 120 loaded and none chosen give
    // "[120]".
    if (m_chosen.empty())
        return QStringLiteral("[%1]").arg(m_bearings.size());
    QStringList names;
    for (const BearingRec& b : m_chosen)
        names << b.Name;
    return names.join(QStringLiteral(", "));
}
