#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <typeindex>
#include <vector>

class QDrag;
class QWidget;

// Drop effects: the platform's and two placement modes of the plant tree view.
inline constexpr int kDropEffectNone = 0;
inline constexpr int kDropEffectCopy = 1;
inline constexpr int kDropEffectMove = 2;
inline constexpr int kDropEffectLink = 4;
inline constexpr int kDropEffectPlace8 = 8;
inline constexpr int kDropEffectPlace16 = 16;
inline constexpr int kDropEffectScroll = static_cast<int>(0x80000000u);

// The five drag formats, registered at start-up in this order.
inline constexpr const char* kDragFormatTreeLB = "TreeLB";
inline constexpr const char* kDragFormatRoute = "Route";
inline constexpr const char* kDragFormatZR8Tree = "ZR8Tree";
inline constexpr const char* kDragFormatK8100Tree = "K8100Tree";
inline constexpr const char* kDragFormatInstrProj = "InstrProj";

// Process-wide map from a drag-format name to its 16-bit id. Each name gets its own
// MIME type made from a new GUID, so another process (whose payload handles mean
// nothing here) never offers a type this one accepts. User-interface thread.
namespace DragFormatRegistry {
// False (and nothing changed) when the name is registered already.
bool RegisterDragFormat(const QString& name);
// 0 for a name never registered (it matches no dragged data).
std::uint16_t GetClipboardFormatId(const QString& name);
// The MIME type of an id; empty for 0 or an unknown id.
QString MimeType(std::uint16_t id);
// The five formats in their order.
void RegisterDragFormats();
} // namespace DragFormatRegistry

// Payloads carry handles instead of addresses: a handle names an object of this
// process for as long as the source keeps it registered (the length of a drag), and
// resolves only to the type it was added as. User-interface thread.
namespace DragHandles {
std::uint32_t AddRaw(const void* object, std::type_index type);
const void* ResolveRaw(std::uint32_t handle, std::type_index type);
void Remove(std::uint32_t handle);

template <class T>
std::uint32_t Add(T* object)
{
    return AddRaw(object, std::type_index(typeid(T)));
}
template <class T>
T* Resolve(std::uint32_t handle)
{
    return static_cast<T*>(const_cast<void*>(ResolveRaw(handle, std::type_index(typeid(T)))));
}
} // namespace DragHandles

// The payloads, little-endian, 32-bit fields; decoding wants the exact size.
// "TreeLB": source tree view, array of the selected items in row order, count.
struct TreeLBPayload
{
    std::uint32_t source = 0;
    std::uint32_t items = 0;
    std::int32_t count = 0;
    static constexpr int kSize = 12;
};
// "Route": array of one route, count 1, four bytes without content.
struct RoutePayload
{
    std::uint32_t routes = 0;
    std::int32_t count = 0;
    static constexpr int kSize = 12;
};
// "ZR8Tree" and "K8100Tree": the source window, whose selection the target reads.
struct SourceWindowPayload
{
    std::uint32_t source = 0;
    static constexpr int kSize = 4;
};
// "InstrProj": array of the selected projects, count.
struct InstrProjPayload
{
    std::uint32_t projects = 0;
    std::int32_t count = 0;
    static constexpr int kSize = 8;
};

QByteArray EncodePayload(const TreeLBPayload& p);
QByteArray EncodePayload(const RoutePayload& p);
QByteArray EncodePayload(const SourceWindowPayload& p);
QByteArray EncodePayload(const InstrProjPayload& p);
bool DecodePayload(const QByteArray& bytes, TreeLBPayload& p);
bool DecodePayload(const QByteArray& bytes, RoutePayload& p);
bool DecodePayload(const QByteArray& bytes, SourceWindowPayload& p);
bool DecodePayload(const QByteArray& bytes, InstrProjPayload& p);

// Feedback cursor of the drag source for an effect: the cursor number, or one of
// these two.
inline constexpr int kCursorRefused = -1;   // the system's "not allowed"
inline constexpr int kCursorUnchanged = 0;  // leave the cursor as it is
int DragCursorFor(int effect);

// The data of one drag of this process: one format, its bytes, and the effect the
// target chose last (the placement modes travel here, beside the platform's action).
class CDragMimeData : public QMimeData
{
    Q_OBJECT
public:
    CDragMimeData(std::uint16_t formatId, const QByteArray& bytes);
    std::uint16_t FormatId() const { return m_formatId; }
    int LastEffect() const { return m_lastEffect; }
    void SetLastEffect(int effect) const { m_lastEffect = effect; }
    QPointer<QDrag> drag;

private:
    std::uint16_t m_formatId;
    mutable int m_lastEffect = kDropEffectNone;
};

// What a window accepts and receives. Receive* pick the first accepted format the
// data offers, in the order added, copy its bytes and hand them on; data of another
// process (no CDragMimeData) or without an accepted format gives 0 untold.
class IDragTarget
{
public:
    virtual ~IDragTarget();

    // False when the id is there already (or 0).
    bool AddFormat(std::uint16_t formatId);
    const std::vector<std::uint16_t>& AcceptedFormats() const { return m_formats; }

    // Effect to show (0 none).
    virtual int DragOver(std::uint16_t formatId, const QByteArray& bytes, int keyState, const QPoint& point)
    {
        return 0;
    }
    // Nonzero when the drop was performed.
    virtual int Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point) { return 0; }

    // Makes the window a drop target bound to this object (DragDrop.cpp); false
    // when it is one already.
    bool Register(QWidget* window);

    int ReceiveMove(const QMimeData* data, int keyState, const QPoint& point);
    int ReceiveDrop(const QMimeData* data, int effect, const QPoint& point);

protected:
    // Set by the window glue (DragDrop.h).
    QObject* m_dropTarget = nullptr;
    friend class CDropTargetFilter;

private:
    bool Pick(const QMimeData* data, std::uint16_t& format, QByteArray& bytes) const;
    std::vector<std::uint16_t> m_formats;
};
