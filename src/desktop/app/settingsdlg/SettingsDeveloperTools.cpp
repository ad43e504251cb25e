/*
 * Rewrites language files through the string manager and reports whether the file exists
 * afterwards, which does not prove that the write succeeded.
 */
#include "app/settingsdlg/SettingsDeveloperTools.h"

#include "common/DataPaths.h"
#include "platform/Profile.h"
#include "settings/StrManager.h"

#include <QFileInfo>

namespace {

bool ReloadAndRewrite(CStrManager& manager, const QString& file)
{
    manager.LoadLanguage(file);
    manager.UpdateLanguageFile(file);
    return QFileInfo(file).isFile();
}

} // namespace

bool GenerateEnglishLanguageFile(CStrManager& manager)
{
    const QString current = manager.GetCurrentFile();
    // The search starts at position 1, so "lng/eng.lng" matches but a bare "eng.lng" does not and
    // takes the path through the language folder.
    if (current.indexOf(QStringLiteral("eng.lng"), 1) > 0)
        return ReloadAndRewrite(manager, current);
    const QString english = GetLngFolder() + QStringLiteral("/eng.lng");
    return ReloadAndRewrite(manager, english)
        && platform::WriteProfileString(english, QStringLiteral("strGSettings"), QStringLiteral("ThisLang"),
                                        QStringLiteral("English"));
}

bool UpdateCurrentLanguageFile(CStrManager& manager)
{
    const QString current = manager.GetCurrentFile();
    // Without a current file there is nothing to rewrite.
    if (current.isEmpty())
        return false;
    manager.UpdateLanguageFile(current);
    return QFileInfo(current).isFile();
}
