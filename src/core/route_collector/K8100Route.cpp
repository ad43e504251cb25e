/*
 * Collects data cells into a route of machines and points, lays that route out as the byte image
 * for the collector, and rebuilds machines and points from such records. TakeCell grows the tree
 * and links a measurement to its cell, and BuildImage later writes only linked measurements.
 * BuildImage first flattens the tree into Entries, one per 32-byte record, and then fills the
 * records, since their links need the finished list. The sending check uses the same pass to get
 * the sizes. In the other direction AddMachine sets CurrentMachine, which AddPoint depends on, so
 * a machine has to come before its points.
 */
#include "route_collector/K8100Route.h"
#include "route_collector/K8100ContentWindow.h"

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "common/TimeValue.h"
#include "analyser/RouteItemName.h"
#include "route_collector/K8100Host.h"
#include "route_collector/StrK8100Text.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCommon.h"

#include <algorithm>
#include <cstring>

namespace {

// High byte first. Negative values go out in two's complement, which the backward links of
// BuildImage rely on: -2 becomes FF FE.
void PutU16(unsigned char* p, int value)
{
    p[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
    p[1] = static_cast<unsigned char>(value & 0xFF);
}

void PutU32(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

uint32_t GetU32(const unsigned char* p)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The accented letters the collector's display lacks, with their plain forms.
char PlainLetter(char16_t c)
{
    static constexpr struct { char16_t from; char to; } map[] = {
        {u'Á', 'A'}, {u'É', 'E'}, {u'Ě', 'E'}, {u'Í', 'I'}, {u'Ú', 'U'}, {u'Ů', 'U'}, {u'Ý', 'Y'},
        {u'á', 'a'}, {u'é', 'e'}, {u'ě', 'e'}, {u'í', 'i'}, {u'ú', 'u'}, {u'ů', 'u'}, {u'ý', 'y'},
        {u'Č', 'C'}, {u'č', 'c'}, {u'Ř', 'R'}, {u'ř', 'r'}, {u'Š', 'S'}, {u'š', 's'},
        {u'Ž', 'z'}, {u'ž', 'z'}};
    for (const auto& m : map)
        if (m.from == c)
            return m.to;
    return '_';
}

// Data memory one measured group of a point takes, in bytes.
int GroupBytes(int group)
{
    // Charged once per group, however many of its measurements are chosen; an unknown group costs
    // nothing.
    switch (group) {
    case 0:
    case 1: return 160;
    case 2: return 4224;
    case 3: return 4288;
    case 4: return 4224;
    case 5: return 96;
    default: return 0;
    }
}

std::vector<CK8100MeasPoint*> PointsInKeyOrder(const CK8100Machine& machine)
{
    std::vector<CK8100MeasPoint*> points;
    for (const auto& [key, point] : machine.Points)
        points.push_back(point.get());
    return points;
}

} // namespace

// Fills a fixed field of size bytes, terminator included: at most size - 1 characters, the rest
// zero. Longer text is cut without notice.
void ToCollectorText(const QString& text, unsigned char* field, int size)
{
    if (size <= 0)
        return;
    std::memset(field, 0, size_t(size));
    int pos = 0;
    auto put = [&](char c) {
        // The limit is tested here as well as in the loop because a slash writes three characters:
        // "A/B" becomes "A / B", and in a field of 4 bytes it ends as "A /".
        if (pos < size - 1)
            field[pos++] = static_cast<unsigned char>(c);
    };
    for (const QChar qc : text) {
        if (pos >= size - 1)
            break;
        const char16_t c = qc.unicode();
        // The gap at 47 is the slash, which has its own branch. Control characters fall through to
        // PlainLetter and come out as '_'.
        if ((c >= 32 && c <= 46) || (c >= 48 && c <= 128)) {
            put(static_cast<char>(c));
        } else if (c == u'/') {
            put(' ');
            put('/');
            put(' ');
        } else {
            put(PlainLetter(c));
        }
    }
}

K8100SendCheck CheckK8100Image(int length, int estimate)
{
    K8100SendCheck check;
    // An image from BuildImage is never shorter than one page, so for those it is the estimate of
    // 0, with no measurement charged, that marks an empty route.
    if (length == 0 || estimate == 0) {
        check.verdict = K8100SendCheck::Empty;
        check.text = g_strK8100Text.EmptyRoute;
    } else if (length >= kK8100RouteAreaSize) {
        check.verdict = K8100SendCheck::RouteFull;
        check.text = FormatPrintf(g_strK8100Text.FullRouteMemFmt, {length, kK8100RouteAreaSize});
    } else if (estimate > kK8100DataMemorySize - 1) {
        check.verdict = K8100SendCheck::DataFull;
        const double percent = double(estimate) * 100.0 / double(kK8100DataMemorySize);
        check.text = FormatPrintf(g_strK8100Text.FullDataMemFmt, {FormatNumber(percent, 4)});
    }
    return check;
}

CK8100Route::CK8100Route(CInstrument* instrument, const QString& name) : CInstrumentRoute(instrument, name), Name(name)
{
}

CK8100Route::~CK8100Route() = default;

QString CK8100Route::GetDateText() const
{
    FILETIME time{};
    if (GetStatus() == 5 && GetLastTime(time))
        return FormatFileTime(time);
    return {};
}

bool CK8100Route::CreateContentWindow(QObject* parent)
{
    if (!GetContentWindow())
        if (QObject* pane = CreateK8100ContentWnd(this, parent))
            SetContentWindow(pane);
    return true;
}

bool CK8100Route::GetLastTime(FILETIME& time) const
{
    bool any = false;
    // The call stands left of ||, so each machine is asked; the other way round the loop would
    // stop asking after the first hit.
    for (const auto& machine : Machines)
        any = machine->GetLastTime(time) || any;
    return any;
}

bool CK8100Route::HasData()
{
    return std::any_of(Machines.begin(), Machines.end(), [](const auto& m) { return m->HasValues(); });
}

bool CK8100Route::CheckBeforeSend()
{
    QByteArray image;
    int length = 0;
    int estimate = 0;
    BuildImage(image, length, estimate);
    const K8100SendCheck check = CheckK8100Image(length, estimate);
    switch (check.verdict) {
    case K8100SendCheck::Ok: return true;
    // Too much expected data is only a warning that the user may accept; an empty or oversized
    // route is refused outright.
    case K8100SendCheck::DataFull: return GetK8100Host().AskYesNo(g_strCommon.Warning, check.text);
    default: GetK8100Host().ShowError(g_strCommon.Error, check.text); return false;
    }
}

bool CK8100Route::CreateInstrumentItem(CDataCell* cell, int* position)
{
    CK8100Meas* meas = TakeCell(cell);
    // Set on failure too, so after a refused cell LastTaken is null rather than the measurement
    // taken before.
    LastTaken = meas;
    if (position)
        *position = meas ? 1 : 0;
    return meas != nullptr;
}

bool CK8100Route::BuildRouteImage(QByteArray& image)
{
    int length = 0;
    int estimate = 0;
    BuildImage(image, length, estimate);
    return length > 0;
}

// Finds or creates the machine and point above the cell and matches the cell to one of the point's
// measurements. New objects stay in local owners until the match succeeds, so a refused cell
// leaves no empty machine or point in the route.
CK8100Meas* CK8100Route::TakeCell(CDataCell* cell)
{
    if (!cell)
        return nullptr;
    CBranch* machineBranch = nullptr;
    // Walks upwards and stops at the nearest machine branch; a cell without one is refused below.
    for (I_DB_TreeItem* up = cell->Parent; up; up = up->Parent) {
        auto* branch = dynamic_cast<CBranch*>(up);
        if (branch && branch->Type == kBranchMachine) {
            machineBranch = branch;
            break;
        }
    }
    CBranch* pointBranch = cell->GetMeasPointAbove();
    if (!machineBranch || !pointBranch || !machineBranch->Running)
        return nullptr;
    const int32_t dbKey = cell->GetDb() ? int32_t(HashText(cell->GetDb()->GetName())) : 0;

    std::unique_ptr<CK8100Machine> newMachine;
    CK8100Machine* machine = nullptr;
    for (const auto& m : Machines)
        if (m->LinkedBranchId == machineBranch->ID)
            machine = m.get();
    if (!machine) {
        newMachine = std::make_unique<CK8100Machine>(GetInstrument());
        const I_TreeItem* root = machineBranch->Parent ? machineBranch->Parent->GetRoot() : nullptr;
        // One less than the 48-byte name field of the image, which needs its terminator; the 15
        // for points fits their 16-byte field likewise.
        newMachine->Name = MakeRouteItemName(machineBranch, root, 47);
        newMachine->LinkedBranchId = machineBranch->ID;
        newMachine->DbKey = dbKey;
        machine = newMachine.get();
    }
    std::unique_ptr<CK8100MeasPoint> newPoint;
    CK8100MeasPoint* point = nullptr;
    for (const auto& [key, p] : machine->Points)
        if (p->LinkedPointId == pointBranch->ID)
            point = p.get();
    if (!point) {
        newPoint = std::make_unique<CK8100MeasPoint>(MakeRouteItemName(pointBranch, machineBranch, 15), machine);
        newPoint->LinkedPointId = pointBranch->ID;
        newPoint->DbKey = dbKey;
        point = newPoint.get();
    }
    CK8100Meas* meas = point->MatchCellToMeas(cell);
    // A match that is not offered has to be undone, because an existing point stays in the route
    // and would keep the assignment.
    if (!meas || !meas->IsOffered()) {
        if (meas)
            point->Unassign(meas);
        return nullptr;
    }
    // The point holds a plain pointer to its machine. Moving the owners does not move the objects,
    // so that pointer stays good after both are handed over.
    if (newPoint)
        machine->Points[newPoint->LinkedPointId] = std::move(newPoint);
    if (newMachine)
        Machines.push_back(std::move(newMachine));
    // BuildImage skips measurements whose linked ID is not above 0, so this line is what brings
    // the measurement into the image.
    meas->LinkedCellId = cell->ID;
    meas->DbKey = dbKey;
    return meas;
}

// Two passes: the first lists the records in order, the second writes them. Length is the image
// size in bytes, estimate the data memory that the chosen measurements will need.
void CK8100Route::BuildImage(QByteArray& image, int& length, int& estimate)
{
    Entries.clear();
    auto add = [this](int kind, const void* object) {
        // A header goes in whenever a page of 16 is about to start, so headers sit at 0, 16, 32
        // and so on, even between the two records of one machine or point.
        if (Entries.size() % 16 == 0)
            Entries.push_back({0, nullptr});
        Entries.push_back({kind, object});
    };
    add(1, this);
    for (const auto& machine : Machines) {
        add(2, machine.get());
        add(3, machine.get());
        for (CK8100MeasPoint* point : PointsInKeyOrder(*machine)) {
            add(4, point);
            add(5, point);
        }
    }
    const int n = int(Entries.size());
    // Rounded up to whole pages of 16 records of 32 bytes: 6 entries give 512 bytes, 18 give 1024.
    // The unused tail stays zero.
    length = ((n - 1) / 16 + 1) * 512;
    image = QByteArray(length, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(image.data());

    // Searches from one index in either direction; a null object matches any entry of the kind,
    // and -1 means none.
    auto indexOf = [this](int kind, const void* object, int from, int step) {
        for (int i = from; i >= 0 && i < int(Entries.size()); i += step)
            if (Entries[size_t(i)].kind == kind && (!object || Entries[size_t(i)].object == object))
                return i;
        return -1;
    };
    int64_t memory = 0;
    int page = 0;
    int machineIndex = -1;
    for (int i = 0; i < n; ++i) {
        unsigned char* rec = bytes + 32 * i;
        const Entry& e = Entries[size_t(i)];
        switch (e.kind) {
        case 0: {
            PutU32(rec, uint32_t(page++));
            // Counts the header itself, and the last page may hold fewer than 16. The type bytes
            // that follow end at offset 21 at the latest, clear of the text at 24.
            const int slots = std::min(n - i, 16);
            rec[6] = static_cast<unsigned char>(slots);
            static constexpr unsigned char kTypes[] = {0x10, 0x78, 0x88, 0xC8, 0x89, 0xC9};
            for (int s = 1; s < slots; ++s)
                rec[6 + s] = kTypes[Entries[size_t(i + s)].kind];
            std::memcpy(rec + 24, "VODARIDI", 8);
            break;
        }
        case 1:
            rec[0] = 0x01;
            ToCollectorText(Name, rec + 2, 30);
            break;
        case 2: {
            const auto* machine = static_cast<const CK8100Machine*>(e.object);
            machineIndex = i;
            const int previous = indexOf(2, nullptr, i - 1, -1);
            const int next = indexOf(2, nullptr, i + 1, 1);
            // Links are distances in records, with 0 for none. With one point per machine the
            // first machine is record 2 and the second record 6, so they hold 4 and -4.
            PutU16(rec + 4, previous < 0 ? 0 : previous - i);
            PutU16(rec + 6, next < 0 ? 0 : next - i);
            PutU32(rec + 8, uint32_t(machine->DbKey));
            PutU32(rec + 12, uint32_t(machine->LinkedBranchId));
            // The name is converted whole and then split, 16 bytes here and 32 in the next record,
            // so a widened slash may straddle the cut.
            unsigned char name[48];
            ToCollectorText(machine->Name, name, 48);
            std::memcpy(rec + 16, name, 16);
            break;
        }
        case 3: {
            // A page header may sit between the two parts.
            unsigned char name[48];
            ToCollectorText(static_cast<const CK8100Machine*>(e.object)->Name, name, 48);
            std::memcpy(rec, name + 16, 32);
            break;
        }
        case 4: {
            const auto* point = static_cast<const CK8100MeasPoint*>(e.object);
            rec[0] = 0x01;
            // Leads back to the machine's first record and is therefore negative: point record 4
            // under machine record 2 stores -2.
            PutU16(rec + 2, machineIndex - i);
            // Points of one machine follow each other two entries apart; page
            // headers may sit between them.
            int previous = -1;
            // Both searches stop at a machine record, so the links never join points of different
            // machines.
            for (int j = i - 1; j > machineIndex; --j)
                if (Entries[size_t(j)].kind == 4) {
                    previous = j;
                    break;
                }
            int next = -1;
            for (int j = i + 1; j < n && Entries[size_t(j)].kind != 2; ++j)
                if (Entries[size_t(j)].kind == 4) {
                    next = j;
                    break;
                }
            PutU16(rec + 4, previous < 0 ? 0 : previous - i);
            PutU16(rec + 6, next < 0 ? 0 : next - i);
            PutU32(rec + 8, uint32_t(point->LinkedPointId));
            ToCollectorText(point->Name, rec + 16, 16);
            break;
        }
        case 5: {
            const auto* point = static_cast<const CK8100MeasPoint*>(e.object);
            // Flags rather than a running sum, because several measurements can share a group
            // whose memory is taken once.
            bool groups[256] = {};
            for (const auto& meas : point->Assigned) {
                if (meas->LinkedCellId <= 0)
                    continue;
                const int byte = meas->GetSetupByte();
                // The index must stay inside this 32-byte record. Bits are combined with OR, since
                // measurements may share a setup byte.
                if (byte >= 0 && byte < 32)
                    rec[byte] |= static_cast<unsigned char>(meas->GetSetupBits());
                const int group = meas->GetGroup();
                if (group >= 0 && group < 256)
                    groups[group] = true;
            }
            for (int g = 0; g < 256; ++g)
                if (groups[g])
                    memory += GroupBytes(g);
            break;
        }
        default: break;
        }
    }
    // Adds one 32-byte block for every 15 full blocks of data: 4224 bytes are 132 blocks, so 8
    // more make 4480.
    memory += 32 * ((memory / 32) / 15);
    // Summed in 64 bits and capped, so a huge route reads as too large instead of wrapping
    // negative.
    estimate = int(std::min<int64_t>(memory, INT32_MAX));
}

// Reverses the two machine records of BuildImage: the name is joined from 16 and 31 bytes, which
// leaves the last byte of the buffer zero.
void CK8100Route::AddMachine(const unsigned char* first, const unsigned char* second)
{
    auto machine = std::make_unique<CK8100Machine>(GetInstrument());
    char name[48] = {};
    std::memcpy(name, first + 16, 16);
    std::memcpy(name + 16, second, 31);
    machine->Name = QString::fromLatin1(name, int(strnlen(name, 47)));
    machine->DbKey = int32_t(GetU32(first + 8));
    machine->LinkedBranchId = int32_t(GetU32(first + 12));
    // Points to the object, not to its owner, so it stays valid when the vector takes the machine
    // over or grows.
    CurrentMachine = machine.get();
    Machines.push_back(std::move(machine));
}

void CK8100Route::AddPoint(const unsigned char* first, const unsigned char* /*second*/)
{
    // A point that arrives before any machine has no place to go and is dropped.
    if (!CurrentMachine)
        return;
    // The field need not be terminated in the incoming bytes, so the length is limited to 15.
    const char* text = reinterpret_cast<const char*>(first + 16);
    auto point = std::make_unique<CK8100MeasPoint>(QString::fromLatin1(text, int(strnlen(text, 15))), CurrentMachine);
    point->LinkedPointId = int32_t(GetU32(first + 8));
    // Point records carry no database key, so it comes from the machine.
    point->DbKey = CurrentMachine->DbKey;
    RelinkK8100Point(*point);
    // The key is read before the map takes the pointer over. A second point with the same ID
    // replaces the first.
    CurrentMachine->Points[point->LinkedPointId] = std::move(point);
}

CK8100Analyser::CK8100Analyser(CInstrument* instrument, const QString& name)
    : CInstrumentProject(instrument, name), Machine(instrument)
{
    Machine.Word = 1;
}

CK8100Analyser::~CK8100Analyser() = default;

bool CK8100Analyser::CreateContentWindow(QObject* parent)
{
    // Created once and then reused. If creation yields nothing, no window is set and the next call
    // tries again; the result is true either way.
    if (!GetContentWindow())
        if (QObject* pane = CreateK8100ContentWnd(this, parent))
            SetContentWindow(pane);
    return true;
}

QString CK8100Analyser::GetDateText() const
{
    FILETIME time{};
    if (GetStatus() == 5 && Machine.GetLastTime(time))
        return FormatFileTime(time);
    return {};
}
