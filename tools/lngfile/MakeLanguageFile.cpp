// Writes the English language file eng.lng from every text section of the
// program, with its own name "English" under [strGSettings] ThisLang, so the
// language lists offer it by name. The build runs it.
//
// Usage: pvx_make_language_file <eng.lng path>

#include "db_admin/DbAdminTexts.h"
#include "instruments/StrInstr.h"
#include "analyser/k6200/StrZR8Instr.h"
#include "route_collector/StrK8100Text.h"
#include "route_collector_widgets/StrRoute.h"
#include "model/dbinterface/StrDb.h"
#include "model/dbinterface/StrRouteName.h"
#include "online/StrK2316InstrDlg.h"
#include "online/StrPvxJxCom.h"
#include "pages/PageTexts.h"
#include "pages/reports/ReportTexts.h"
#include "platform/FileCreate.h"
#include "platform/Profile.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"
#include "settings/StrTreeNotesDlg.h"
#include "tree/TreeTexts.h"
#include "tree/itemdlg/TreeDlgTexts.h"
#include "tree/itemdlg/TreeSensorsTexts.h"
#include "tree/libraries/SensorLibrary.h"
#include "tree/libraries/StrAlertsDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// The sections that higher libraries hold (and the settings library's sections
// that only higher libraries use), named once so that a static link keeps their
// objects; registration finds them by name.
CStrSection* const kHigherSections[] = {
    &g_strDb,          &g_strRouteName,         &g_strOpenDbDlg,      &g_strNewDbSQLiteDlg,
    &g_strAttacheDbSQLiteDlg, &g_strNewDbMsSqlDlg, &g_strInstr,       &g_strZR8Instr,
    &g_strK8100Text,   &g_strRoute,             &g_strPvxJxCom,       &g_strK2316InstrDlg,
    &g_strTab,         &g_strTabImage,    &g_strTreeProtocol,          &g_strHTML_Protocol,  &g_strTimeSelectDlg,
    &g_strTreePopup,   &g_strAdditionalInfo,    &g_strTreeCopy,       &g_strTreeDlg,
    &g_strTreeSpeedDlg, &g_strTreeGroupsDlg,    &g_strTreeMarksDlg,   &g_strTreeSensorsDlg,
    &g_strSensorDlg,   &g_strAlertsDlg,         &g_strTreeNotesDlg,
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <eng.lng path>\n", argv[0]);
        return 2;
    }
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // The language folder and file are the program's: every account that runs
    // the program reads them.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder) || !platform::SetProgramFileMode(folder)) {
        std::fprintf(stderr, "cannot create the folder of %s\n", argv[1]);
        return 1;
    }
    CStrManager& manager = GetStrManager();
    QString problems;
    manager.SetMessageFunction([&problems](const QString& text, const QString&) { problems += text + u'\n'; });
    RegisterStringSections(manager);

    // Every section of the registration order must be there, the higher
    // libraries' ones among them.
    QStringList missing;
    for (const QString& name : GetStrSectionOrder()) {
        if (!CStrSection::FindLiving(name))
            missing << name;
    }
    const QList<CStrSection*> registered = manager.GetSections();
    for (CStrSection* section : kHigherSections) {
        if (!registered.contains(section))
            missing << section->GetName();
    }
    if (!missing.isEmpty() || !problems.isEmpty()) {
        std::fprintf(stderr, "language sections not linked: %s\n%s", qPrintable(missing.join(u", ")),
                     qPrintable(problems));
        return 1;
    }

    // Written into a sibling and renamed over, so a failed run leaves no cut file.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    // A new file marks every key as still to be translated ("##"); the second
    // pass finds the keys and writes the English texts as they are.
    manager.UpdateLanguageFile(part);
    manager.LoadLanguage(part);
    manager.UpdateLanguageFile(part);
    if (!platform::WriteProfileString(part, QStringLiteral("strGSettings"), QStringLiteral("ThisLang"),
                                      QStringLiteral("English"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(part));
        return 1;
    }
    // rename(2) replaces the old file in one step: a reader never finds none.
    if (!platform::SetProgramFileMode(part) ||
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
