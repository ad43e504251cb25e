#include "app/AppLook.h"
#include "platform/FileCreate.h"

#include <QSettings>

namespace {

struct Look
{
    int id;
    QColor window;
    QColor accent;
};

// Office 2007 blue, silver and aqua, Windows 7, Office XP; the other ids of the
// range are looks the style button does not offer and fall back to these.
const Look kLooks[] = {
    {215, QColor(0xDF, 0xE9, 0xF5), QColor(0x9E, 0xBE, 0xE6)},
    {217, QColor(0xE9, 0xEA, 0xEE), QColor(0xB9, 0xBE, 0xC8)},
    {218, QColor(0xDF, 0xED, 0xEE), QColor(0x9C, 0xC7, 0xCB)},
    {219, QColor(0xF0, 0xF0, 0xF0), QColor(0xC9, 0xD9, 0xEE)},
    {206, QColor(0xEC, 0xE9, 0xD8), QColor(0xC1, 0xD2, 0xEE)},
};

const Look& Find(int id)
{
    for (const Look& look : kLooks) {
        if (look.id == id)
            return look;
    }
    for (const Look& look : kLooks) {
        if (look.id == kDefaultLookId)
            return look;
    }
    return kLooks[0];
}

QSettings Store()
{
    platform::PrepareOwnerSettingsFile(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
    return QSettings(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
}

} // namespace

bool IsLookId(int id)
{
    return id >= kFirstLookId && id <= kLastLookId;
}

QPalette LookPalette(int id)
{
    const Look& look = Find(id);
    QPalette p;
    p.setColor(QPalette::Window, look.window);
    p.setColor(QPalette::Button, look.window.lighter(104));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(255, 250, 205));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, look.accent.darker(160));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8A, 0x8A, 0x8A));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8A, 0x8A, 0x8A));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8A, 0x8A, 0x8A));
    return p;
}

QColor LookAccent(int id)
{
    return Find(id).accent;
}

int ReadApplicationLook()
{
    bool ok = false;
    const int id = Store().value(QStringLiteral("ApplicationLook"), kDefaultLookId).toInt(&ok);
    return ok && IsLookId(id) ? id : kDefaultLookId;
}

void WriteApplicationLook(int id)
{
    if (IsLookId(id))
        Store().setValue(QStringLiteral("ApplicationLook"), id);
}
