#pragma once

// Stand-ins for the analyser model's questions and the system's volume list,
// installed for the lifetime of the object.

#include "analyser/ZR8Prompts.h"
#include "analyser/ZR8VolumeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zr8test {

class Prompts : public IZR8Prompts
{
public:
    Prompts() { SetZR8Prompts(this); }
    ~Prompts() override { SetZR8Prompts(nullptr); }
    bool PickFolder(const QString& startFolder, QString& chosen) override
    {
        starts << startFolder;
        chosen = pick;
        return !pick.isEmpty();
    }
    bool Confirm(const QString& caption, const QString& text) override
    {
        questions << caption + QStringLiteral(": ") + text;
        return agree;
    }
    void ShowError(const QString& caption, const QString& text) override
    {
        errors << caption + QStringLiteral(": ") + text;
    }

    QString pick; // empty: cancelled
    bool agree = false;
    QStringList starts;
    QStringList questions;
    QStringList errors;
};

class Volumes : public IZR8VolumeList
{
public:
    explicit Volumes(std::vector<DriveInfo> list = {}) : volumes(std::move(list)) { SetZR8VolumeList(this); }
    ~Volumes() override { SetZR8VolumeList(nullptr); }
    bool ListVolumes(std::vector<DriveInfo>& out) override
    {
        out.insert(out.end(), volumes.begin(), volumes.end());
        return true;
    }
    std::vector<DriveInfo> volumes;
};

// Writes bytes to folder/relative, making the folders on the way.
inline bool WriteFile(const QString& folder, const QString& relative, const QByteArray& bytes = {})
{
    const QString path = folder + QLatin1Char('/') + relative;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool MakeFolder(const QString& folder, const QString& relative)
{
    return QDir().mkpath(folder + QLatin1Char('/') + relative);
}

// Names in the folder, sorted.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace zr8test

#include "analyser/ZR8ProInstrument.h"
#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"

namespace zr8test {

// A definition of the level with number, parent and name.
inline k6200::MeasItem Definition(uint32_t number, int32_t parent, int level, const char* name)
{
    k6200::MeasItem item;
    item.SetItemNumber(number);
    item.SetParentNumber(parent);
    item.InitLevel(uint32_t(level));
    item.SetName(QString::fromLatin1(name));
    return item;
}

// A version-5 script of the definitions.
inline bool WriteScript(const QString& path, std::vector<k6200::MeasItem> items)
{
    QDir().mkpath(QFileInfo(path).path());
    k6200::StreamFile file;
    if (!file.OpenWrite(path))
        return false;
    uint8_t head[8];
    k6200::PutU32(head, 5);
    k6200::PutU32(head + 4, 0);
    bool ok = file.Write(head, 8);
    for (k6200::MeasItem& item : items)
        ok = ok && item.Write(file);
    return file.Close() && ok;
}

inline bool WriteInfo(const QString& path, uint64_t ticks)
{
    QDir().mkpath(QFileInfo(path).path());
    k6200::StreamFile file;
    k6200::ProjectInfo info;
    info.SetU64(9, ticks);
    return file.OpenWrite(path) && k6200::WriteProjectInfo(file, info) && file.Close();
}

// An instrument whose disc gets an obstacle in the route folder while the
// script is being written: the steps after it meet the obstacle as they
// would meet a full or broken disc.
class ObstructedInstrument : public CZR8ProInstrument
{
public:
    std::function<void(const QString& routeFolder)> obstruct;

protected:
    std::unique_ptr<k6200::Stream> OpenScriptStream(const QString& path) override
    {
        if (obstruct)
            obstruct(QFileInfo(path).path());
        return CZR8ProInstrument::OpenScriptStream(path);
    }
};

} // namespace zr8test
