/*
 * Keeps the process-wide tables behind drag and drop, and packs, unpacks and dispatches the
 * dragged data. Format names map to ids and MIME types, and objects map to 32-bit handles, each
 * table under its own mutex. A source adds its objects, encodes their handles into a payload and
 * wraps that in a CDragMimeData; the target picks a format it accepts and passes the bytes to its
 * DragOver or Drop. Formats must be registered before a source or target asks for their ids.
 */
#include "app/controls/DragFormats.h"

#include "platform/Guid.h"

#include <QtEndian>

#include <map>
#include <mutex>
#include <random>
#include <unordered_map>

namespace {

// Both maps gain their entry in the same locked step, so an id found in one is present in the
// other. Ids start far above 0, which leaves 0 free to mean "unknown".
struct Registry
{
    std::mutex mutex;
    std::map<QString, std::uint16_t> ids;
    std::map<std::uint16_t, QString> mimeTypes;
    std::uint16_t next = 0xC000; // where the platform's registered formats begin
};

// Built on first use, so callers do not depend on the order in which static objects are
// initialised.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The pointer is borrowed: an entry neither owns the object nor notices its end, so the source
// must call Remove in time.
struct HandleEntry
{
    const void* object;
    std::type_index type;
};

struct Handles
{
    std::mutex mutex;
    std::unordered_map<std::uint32_t, HandleEntry> entries;
    // Starts at a random odd number, hence never at 0, the value for "no object".
    std::uint32_t next = [] {
        std::random_device device;
        return static_cast<std::uint32_t>(device()) | 1u;
    }();
};

Handles& TheHandles()
{
    static Handles handles;
    return handles;
}

// Fixes the byte order whatever the machine: 0x00000102 is written as 02 01 00 00.
void Put32(QByteArray& out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Does no bounds check of its own; the decoders compare the exact size before they call it.
std::uint32_t Get32(const QByteArray& in, int at)
{
    return qFromLittleEndian<std::uint32_t>(in.constData() + at);
}

} // namespace

bool DragFormatRegistry::RegisterDragFormat(const QString& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The last id given out is 0xFFFE. Stopping at 0xFFFF keeps the 16-bit counter from wrapping
    // round to 0.
    if (r.ids.count(name) || r.next == 0xFFFF)
        return false;
    const std::uint16_t id = r.next++;
    r.ids[name] = id;
    r.mimeTypes[id] = "application/x-pvx2014-drag-" + platform::NewGuidText();
    return true;
}

std::uint16_t DragFormatRegistry::GetClipboardFormatId(const QString& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.ids.find(name);
    return it == r.ids.end() ? 0 : it->second;
}

QString DragFormatRegistry::MimeType(std::uint16_t id)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.mimeTypes.find(id);
    return it == r.mimeTypes.end() ? QString() : it->second;
}

void DragFormatRegistry::RegisterDragFormats()
{
    for (const char* name :
         {kDragFormatTreeLB, kDragFormatRoute, kDragFormatZR8Tree, kDragFormatK8100Tree, kDragFormatInstrProj})
        RegisterDragFormat(QString::fromLatin1(name));
}

// Adding the same object twice gives two separate handles, and each needs its own Remove.
std::uint32_t DragHandles::AddRaw(const void* object, std::type_index type)
{
    if (!object)
        return 0;
    Handles& h = TheHandles();
    std::lock_guard<std::mutex> lock(h.mutex);
    std::uint32_t handle = h.next;
    // The counter can wrap round: after 0xFFFFFFFF it stands at 0, which is skipped, as are
    // handles still in use, so the next free one may be 1.
    while (handle == 0 || h.entries.count(handle))
        ++handle;
    h.next = handle + 1;
    h.entries.emplace(handle, HandleEntry{object, type});
    return handle;
}

// The type must match exactly, as the caller casts the untyped pointer straight back. An object
// added as a derived class does not resolve as its base.
const void* DragHandles::ResolveRaw(std::uint32_t handle, std::type_index type)
{
    Handles& h = TheHandles();
    std::lock_guard<std::mutex> lock(h.mutex);
    const auto it = h.entries.find(handle);
    return it != h.entries.end() && it->second.type == type ? it->second.object : nullptr;
}

// An unknown handle, or 0, is ignored.
void DragHandles::Remove(std::uint32_t handle)
{
    Handles& h = TheHandles();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.entries.erase(handle);
}

QByteArray EncodePayload(const TreeLBPayload& p)
{
    QByteArray out;
    Put32(out, p.source);
    Put32(out, p.items);
    Put32(out, static_cast<std::uint32_t>(p.count));
    return out;
}

QByteArray EncodePayload(const RoutePayload& p)
{
    QByteArray out;
    Put32(out, p.routes);
    Put32(out, static_cast<std::uint32_t>(p.count));
    // Fills the payload up to the 12 bytes that the decoder insists on; the decoder does not read
    // this field.
    Put32(out, 0);
    return out;
}

QByteArray EncodePayload(const SourceWindowPayload& p)
{
    QByteArray out;
    Put32(out, p.source);
    return out;
}

QByteArray EncodePayload(const InstrProjPayload& p)
{
    QByteArray out;
    Put32(out, p.projects);
    Put32(out, static_cast<std::uint32_t>(p.count));
    return out;
}

// On a wrong size the decoders leave p untouched. The size alone does not identify a payload,
// since "TreeLB" and "Route" both take 12 bytes; the caller must choose the overload by format id.
bool DecodePayload(const QByteArray& bytes, TreeLBPayload& p)
{
    if (bytes.size() != TreeLBPayload::kSize)
        return false;
    p.source = Get32(bytes, 0);
    p.items = Get32(bytes, 4);
    p.count = static_cast<std::int32_t>(Get32(bytes, 8));
    return true;
}

bool DecodePayload(const QByteArray& bytes, RoutePayload& p)
{
    if (bytes.size() != RoutePayload::kSize)
        return false;
    p.routes = Get32(bytes, 0);
    p.count = static_cast<std::int32_t>(Get32(bytes, 4));
    return true;
}

bool DecodePayload(const QByteArray& bytes, SourceWindowPayload& p)
{
    if (bytes.size() != SourceWindowPayload::kSize)
        return false;
    p.source = Get32(bytes, 0);
    return true;
}

bool DecodePayload(const QByteArray& bytes, InstrProjPayload& p)
{
    if (bytes.size() != InstrProjPayload::kSize)
        return false;
    p.projects = Get32(bytes, 0);
    p.count = static_cast<std::int32_t>(Get32(bytes, 4));
    return true;
}

// Compares whole values, so a combination of effects leaves the cursor unchanged.
int DragCursorFor(int effect)
{
    switch (effect) {
    case kDropEffectNone: return 439;
    case kDropEffectCopy: return 436;
    case kDropEffectMove: return 437;
    case kDropEffectLink: return 450;
    case kDropEffectPlace8:
    case kDropEffectPlace16: return 438;
    case kDropEffectScroll: return kCursorRefused;
    default: return kCursorUnchanged;
    }
}

// The id must be registered by now: an unknown one has an empty MIME type, and Pick would not find
// the data.
CDragMimeData::CDragMimeData(std::uint16_t formatId, const QByteArray& bytes) : m_formatId(formatId)
{
    setData(DragFormatRegistry::MimeType(formatId), bytes);
}

// Deleting the filter also detaches it from the window, so no drag event reaches a target that is
// gone.
IDragTarget::~IDragTarget()
{
    delete m_dropTarget;
}

// The order of the calls matters: Pick tries the formats in the order they were added.
bool IDragTarget::AddFormat(std::uint16_t formatId)
{
    if (formatId == 0)
        return false;
    for (std::uint16_t f : m_formats)
        if (f == formatId)
            return false;
    m_formats.push_back(formatId);
    return true;
}

bool IDragTarget::Pick(const QMimeData* data, std::uint16_t& format, QByteArray& bytes) const
{
    // Only data made by this process carries handles that mean something here.
    const auto* ours = qobject_cast<const CDragMimeData*>(data);
    if (!ours)
        return false;
    for (std::uint16_t f : m_formats) {
        const QString mime = DragFormatRegistry::MimeType(f);
        if (!mime.isEmpty() && ours->hasFormat(mime)) {
            format = f;
            bytes = ours->data(mime);
            return true;
        }
    }
    return false;
}

int IDragTarget::ReceiveMove(const QMimeData* data, int keyState, const QPoint& point)
{
    std::uint16_t format = 0;
    QByteArray bytes;
    if (!Pick(data, format, bytes))
        return kDropEffectNone;
    const int effect = DragOver(format, bytes, keyState, point);
    // Recorded on the drag's data, because the platform's action cannot tell the placement modes
    // apart when the drop comes.
    if (const auto* ours = qobject_cast<const CDragMimeData*>(data))
        ours->SetLastEffect(effect);
    return effect;
}

int IDragTarget::ReceiveDrop(const QMimeData* data, int effect, const QPoint& point)
{
    std::uint16_t format = 0;
    QByteArray bytes;
    if (!Pick(data, format, bytes))
        return 0;
    return Drop(format, bytes, effect, point);
}
