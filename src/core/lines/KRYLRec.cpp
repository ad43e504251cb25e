/*
 * Loads stored two-channel records, converts them to the view's unit and hands out their samples.
 * LoadData writes both channels into one float block, first channel then second; GetChannels
 * copies that block and splits it again, and the value lookups are built on GetChannels. The
 * layout is therefore a contract between the two and must be changed in both. The view type, from
 * the view or the user settings, decides whether lines and labels are given.
 */
#include "lines/KRYLRec.h"

#include "calc/Scale.h"
#include "calc/SpecCalc.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "model/DataCell.h"
#include "model/GraphView.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

// A null view counts as type 0, which is out of range and leads to the user setting. That setting
// is returned unchecked, which is why GetLabelKind and GetProviderLines test the range again.
int GetKRYLViewType(const GraphView* view)
{
    const int type = view ? view->ViewType : 0;
    return type >= kKRYLViewCurrent && type <= kKRYLViewWithSpectrum ? type : GetUserSettings().KRYLViewType;
}

CRecKRYL::CRecKRYL(const RecIndexItem& item, CBuffer_KRYL* buffer, CKRYLRecVector* vector)
    : CWaveRec(item, buffer, vector)
{
    m_line = std::make_unique<CKRYLRecLine>(this);
}

CRecKRYL::~CRecKRYL() = default;

bool CRecKRYL::LoadData()
{
    UnitDesc target;
    double factor = 1.0;
    double offset = 0.0;
    if (!GetLoadConversion(target, factor, offset))
        return false;

    FILETIME time{};
    DynRecordHeader header;
    PairItem* read = nullptr;
    if (!Cell->GetDb()->ReadOrbitRecord(Cell, Header.Id, time, header, read))
        return false;
    // Takes over the array at once, so the return after a failed allocation frees it too.
    const std::unique_ptr<PairItem[]> items(read);
    // The reader delivers exactly the header's count of items (it refuses a
    // header that claims more); the cached index header is not trusted.
    const int count = read ? std::max(header.DataLength, 0) : 0;
    const size_t bytes = size_t(count) * 2 * sizeof(float);
    // malloc(0) may return null, which would look like a failed allocation; asking for one byte
    // lets a record without samples load with size 0.
    auto* values = static_cast<float*>(std::malloc(bytes ? bytes : 1));
    if (!values)
        return false;
    for (int i = 0; i < count; ++i) {
        // With count 3 the first channel fills values 0 to 2 and the second 3 to 5. Factor and
        // offset are the same for both.
        values[i] = float(items[size_t(i)].Value1 * factor + offset);
        values[count + i] = float(items[size_t(i)].Value2 * factor + offset);
    }
    SetLoaded(values, int(bytes), target);
    return true;
}

CKRYLRecLine::CKRYLRecLine(CRecKRYL* record) : m_record(record) {}

CKRYLRecLine::~CKRYLRecLine() = default;

CBuffer_KRYL* CKRYLRecLine::GetBuffer() { return m_record ? m_record->GetKRYLBuffer() : nullptr; }

CDataCell* CKRYLRecLine::GetRecordCell() { return m_record ? m_record->Cell : nullptr; }

bool CKRYLRecLine::LoadMemory()
{
    ResetSpectrum();
    return m_record && m_record->LoadData();
}

bool CKRYLRecLine::GetChannels(std::vector<float>& first, std::vector<float>& second)
{
    first.clear();
    second.clear();
    if (!m_record)
        return false;
    CBuffer_KRYL* buffer = GetBuffer();
    // A changed view unit makes the record load again, so the conversion starts from the stored
    // values and not from floats already converted. Without a buffer there is no view unit to
    // compare.
    if (buffer && !m_record->GetCurrentUnit().IsEqual(buffer->GetViewUnit())) {
        ResetSpectrum();
        if (!m_record->LoadData())
            return false;
    }
    void* block = nullptr;
    int size = 0;
    if (!CopyMemory(block, size))
        return false;
    // With 4-byte floats, 24 bytes make 3 samples per channel. The block is this call's own copy,
    // hence the free below.
    const size_t count = size_t(std::max(size, 0)) / (2 * sizeof(float));
    const auto* values = static_cast<const float*>(block);
    first.assign(values, values + count);
    second.assign(values + count, values + 2 * count);
    std::free(block);
    return true;
}

bool CKRYLRecLine::GetValuesAtX(double x, double& first, double& second)
{
    first = 0.0;
    second = 0.0;
    double step = 0.0;
    GetStepX(step);
    if (step == 0.0)
        return false;
    // With step 0.5, x = 1.7 gives 3.4 and sample 3. Truncation goes toward zero, so x = -0.2
    // still gives sample 0, while -0.5 gives -1 and is refused below.
    const double q = std::trunc(x / step);
    std::vector<float> a;
    std::vector<float> b;
    if (!std::isfinite(q) || !GetChannels(a, b))
        return false;
    // Compared in double: a far x must not overflow the index.
    if (q < 0.0 || q > double(a.size()) - 1.0)
        return false;
    const size_t i = size_t(q);
    first = a[i];
    second = b[i];
    return true;
}

bool CKRYLRecLine::GetValuesAtCursor(ICCursor* cursor, double& first, double& second)
{
    first = 0.0;
    second = 0.0;
    if (!cursor || (cursor->GetType() != 1 && cursor->GetType() != 7))
        return false;
    return GetValuesAtX(cursor->GetX(), first, second);
}

void CKRYLRecLine::GetLegendText(QString& text)
{
    waveline::GetSpeedLegend(*this, text);
}

void CKRYLRecLine::GetStackText(QString& text) { waveline::GetStackText(*this, kKRYLViewStacked, text); }

int CKRYLRecLine::GetLabelKind()
{
    CBuffer_KRYL* buffer = GetBuffer();
    const int type = buffer ? buffer->GetViewType() : GetKRYLViewType(nullptr);
    return type >= kKRYLViewCurrent && type <= kKRYLViewWithSpectrum ? 1 : 0;
}

int CBuffer_KRYL::GetViewType() { return GetKRYLViewType(GetView()); }

bool CBuffer_KRYL::GetProviderLines(std::vector<IProviderLine*>& lines)
{
    // Cleared before the type is tested, so a refused view type leaves no lines of an earlier
    // call.
    lines.clear();
    const int type = GetViewType();
    if (type < kKRYLViewCurrent || type > kKRYLViewWithSpectrum)
        return false;
    return TWaveBuffer::GetProviderLines(lines);
}
