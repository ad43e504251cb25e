// Sending a route: the route folder on the disc (script, Ref, marker).

#include "analyser/ZR8ProInstrument.h"

#include "common/FileUtils.h"
#include "analyser/ZR8DiscNames.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8Prompts.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteReferences.h"
#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/Stream.h"

#include <QFileInfo>

namespace {

constexpr uint32_t kScriptVersion = 5;

bool WriteU32(k6200::Stream& stream, uint32_t value)
{
    uint8_t bytes[4];
    k6200::PutU32(bytes, value);
    return stream.Write(bytes, 4);
}

// What the analyser leaves in a route folder after measuring. A link is not
// looked into: replacing it removes only the link.
bool HoldsMeasuredData(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    QStringList names;
    return PathExists(zr8::JoinPath(folder, zr8::Name(zr8::InfoFile))) ||
           PathExists(zr8::JoinPath(folder, zr8::Name(zr8::MeasuredMarker))) ||
           (ListFiles(zr8::JoinPath(folder, QString::fromUtf16(zr8::kDataFolder)), QStringLiteral("*.*"), names) &&
            !names.isEmpty()) ||
           (ListSubfolders(zr8::JoinPath(folder, zr8::Name(zr8::RecordsFolder)), names) && !names.isEmpty());
}

// The copy that is written: a measurement goes out with its measured state reset.
void ResetMeasuredState(k6200::MeasItem& item)
{
    if (item.GetLevel() != 3)
        return;
    k6200::MeasSetup setup = item.GetSetup();
    setup.SetU8(5, 0);
    setup.SetU8(k6200::MeasSetup::kState + 4, 1); // state known, no data
    item.SetSetup(setup);
    item.SetLastRecordFlags(0);
}

} // namespace

std::unique_ptr<k6200::Stream> CZR8ProInstrument::OpenScriptStream(const QString& path)
{
    auto file = std::make_unique<k6200::StreamFile>();
    if (!file->OpenWrite(path))
        return nullptr;
    return file;
}

bool CZR8ProInstrument::SendRoute(CInstrumentRoute* base)
{
    // The window tells the user why a send failed from the instrument's messages.
    const qsizetype before = GetErrors().size();
    const bool sent = SendRouteToDisc(base);
    if (!sent) {
        for (qsizetype i = before; i < GetErrors().size(); ++i)
            AddMessage(QStringLiteral("%s"), {GetErrors().at(i)});
    }
    return sent;
}

bool CZR8ProInstrument::SendRouteToDisc(CInstrumentRoute* base)
{
    auto* route = dynamic_cast<CZR8InstrumentRoute*>(base);
    if (!route) {
        AddError(QStringLiteral("route == null"));
        return false;
    }
    if (!route->GetRootItem()) {
        AddError(QStringLiteral("route ! root"));
        if (!route->ReadScript()) {
            AddError(QStringLiteral("route ! readfrom instr"));
            return false;
        }
    }
    if (!IsConnected()) {
        AddError(QStringLiteral("route ! check connection"));
        return false;
    }
    const QString routeFolder = zr8::JoinPath(GetDiscRoot(), GetRouteFolderName());
    if (!QFileInfo(routeFolder).isDir())
        CreateDirectoryForEveryone(routeFolder);
    // The name becomes a folder only as one plain component, so the folder
    // written (and the one replaced) is a direct child of the route folder.
    if (!zr8::IsPlainName(route->GetName())) {
        AddError(QStringLiteral("route ! open for writing"));
        return false;
    }
    return WriteRouteFolder(route, zr8::JoinPath(routeFolder, route->GetName()));
}

bool CZR8ProInstrument::WriteRouteFolder(CZR8InstrumentRoute* route, const QString& folder)
{
    if (!route || !route->GetRootItem()) {
        AddError(QStringLiteral("route ! root"));
        return false;
    }
    const QFileInfo existing(folder);
    if (existing.exists() || existing.isSymLink()) {
        if (HoldsMeasuredData(folder) &&
            !GetZR8Prompts().Confirm(
                QStringLiteral("Warning"),
                QStringLiteral("The route folder %1 holds measured data. Replace it?").arg(folder))) {
            AddError(QStringLiteral("route ! folder holds measured data"));
            return false;
        }
        if (!DeleteFileOrFolder(folder)) {
            AddError(QStringLiteral("route ! open for writing"));
            return false;
        }
    }
    CreateDirectoryForEveryone(folder);

    const QString scriptPath = zr8::JoinPath(folder, zr8::Name(zr8::ScriptFile));
    std::unique_ptr<k6200::Stream> stream = QFileInfo(folder).isDir() ? OpenScriptStream(scriptPath) : nullptr;
    if (!stream) {
        DeleteFileOrFolder(folder);
        AddError(QStringLiteral("route ! open for writing"));
        return false;
    }
    std::vector<k6200::MeasItem> items;
    CollectMeasItems(route->GetRootItem(), items);
    bool written = WriteU32(*stream, kScriptVersion) && WriteU32(*stream, 0);
    for (k6200::MeasItem& item : items) {
        if (!written)
            break;
        ResetMeasuredState(item);
        written = item.Write(*stream);
    }
    if (auto* file = dynamic_cast<k6200::StreamFile*>(stream.get()))
        written = file->Close() && written;
    stream.reset();
    // A short script would be measured as a shorter route, a folder without
    // "Ref" or without the marker is not a route the analyser takes as sent:
    // whatever fails, nothing is left and the send is reported failed.
    auto fail = [&](const char* error) {
        DeleteFileOrFolder(folder);
        AddError(QString::fromLatin1(error));
        return false;
    };
    if (!written)
        return fail("route ! write failed");

    const QString refFolder = zr8::JoinPath(folder, QString::fromUtf16(zr8::kRefFolder));
    CreateDirectoryForEveryone(refFolder);
    const QFileInfo ref(refFolder);
    if (!ref.isDir() || ref.isSymLink())
        return fail("route ! create Ref folder");
    if (route->ReferenceMode != 1 && !WriteRouteReferences(route->GetRootItem(), route->ReferenceMode, folder))
        return fail("route ! write references");
    if (!CreateFileForEveryone(zr8::JoinPath(folder, zr8::Name(zr8::DesktopMarker))))
        return fail("route ! create marker");
    route->SetStatus(4);
    return true;
}
