#include "app/WQTApp.h"

#include "app/ArrangeGeometry.h"
#include "app/CommandLine.h"
#include "app/DbErrorBox.h"
#include "app/FolderPicker.h"
#include "app/controls/DragFormats.h"
#include "app/controls/OneValueDialogs.h"
#include "app/controls/ProgressDlg.h"
#include "app/IconTheme.h"
#include "app/InfoDlg.h"
#include "app/IntroDlg.h"
#include "app/LogInDlg.h"
#include "app/MainFrame.h"
#include "app/RightWarning.h"
#include "app/SampleDatabase.h"
#include "app/SingleInstance.h"
#include "calc/CellAlarmEvaluation.h"
#include "common/DataPaths.h"
#include "common/Progress.h"
#include "common/FileUtils.h"
#include "common/NumericHelpers.h"
#include "db/DbOpen.h"
#include "db/DbRegistry.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/DbDialogs.h"
#include "db_admin/OpenDbDlg.h"
#include "db_server/DbMsSql.h"
#include "graph/ColorScheme.h"
#include "platform/CodePage.h"
#include "platform/FileCreate.h"
#include "platform/InfoWnd.h"
#include "platform/Paths.h"
#include "app/AppTexts.h"
#include "settings/StrManager.h"
#include "settings/StrSections.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMessageBox>
#include <QScreen>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {

CWQTApp* g_app = nullptr;

// Message boxes and the wait cursor of the database layer. Without anyone to
// answer (--exit-after-start) texts go to the error output and questions get
// their default answer.
class CAppDbPrompts : public IDbOpenPrompts
{
public:
    explicit CAppDbPrompts(bool unattended) : m_unattended(unattended) {}

    void ShowMessage(const QString& text, const QString& caption, Icon icon, bool) override
    {
        if (m_unattended) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
            return;
        }
        QMessageBox box(icon == Icon::Error ? QMessageBox::Critical
                        : icon == Icon::None ? QMessageBox::NoIcon
                                             : QMessageBox::Warning,
                        caption, text, QMessageBox::Ok, theMainFrame);
        box.exec();
    }
    bool AskYesNo(const QString& text, const QString& caption, Icon) override
    {
        if (m_unattended)
            return true;
        return QMessageBox::question(theMainFrame, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    std::unique_ptr<I_InfoWnd> ShowInfoWindow(const QString&, const QString&) override { return nullptr; }
    void BeginWaitCursor() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void EndWaitCursor() override { QApplication::restoreOverrideCursor(); }

private:
    bool m_unattended = false;
};

// Qt tells modifiers, not other keys, so the key left of "1" is followed from
// the events of every window; leaving the program lets go of it.
class GraveKeyTracker : public QObject
{
public:
    bool held = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_QuoteLeft || key->key() == Qt::Key_AsciiTilde) && !key->isAutoRepeat())
                held = event->type() == QEvent::KeyPress;
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            held = false;
        }
        return QObject::eventFilter(object, event);
    }
};

// The default accounts of a first start, once their passwords are ready.
void FinishAccounts()
{
    if (!GetUserAccounts().FinishPendingPasswords())
        std::fprintf(stderr, "user accounts: the default accounts could not be written to %s\n",
                     qPrintable(GetUserAccounts().GetFilePath()));
}

} // namespace

const QString CWQTApp::kInstanceName = QStringLiteral("PVX_2014_749154F3-E30A-46DE-B2A7-544EC88DEFD1");

CWQTApp* GetApp()
{
    return g_app;
}

void RequestApplicationExit(bool elevated)
{
    if (g_app)
        g_app->RequestApplicationExit(elevated);
}

CWQTApp::CWQTApp(const QStringList& arguments)
    : m_arguments(arguments), m_exitAfterStart(HasExitAfterStartOption(arguments))
{
    g_app = this;
    m_instance = std::make_unique<CSingleInstance>(CSingleInstance::DefaultFolder(), kInstanceName);
    m_prompts = std::make_unique<CAppDbPrompts>(m_exitAfterStart);
    RegisterFolderPicker();
}

CWQTApp::~CWQTApp()
{
    SetFolderPicker({});
    m_dbDialogs.reset();
    delete m_frame;
    m_frame = nullptr;
    COpenDbDlg::SetWindowHost(nullptr);
    SetDbOpenPrompts(nullptr);
    FreeDbRegistry();
    if (g_app == this)
        g_app = nullptr;
}

void CWQTApp::Phase(const QString& name)
{
    m_phases.emplace_back(name, double(m_clock.nsecsElapsed()) / 1e6);
    m_clock.restart();
}

bool CWQTApp::InitInstance()
{
    m_clock.start();
    InstallRightWarning();
    CStartupSequence sequence(*this);
    const StartupOutcome outcome = sequence.Run();
    if (!outcome.run) {
        m_exitCode = outcome.exitCode;
        return false;
    }
    Phase(QStringLiteral("database open"));
    return true;
}

int CWQTApp::Run()
{
    if (!InitInstance()) {
        ExitInstance();
        return m_exitCode;
    }
    if (m_exitAfterStart) {
        // A script that names a file asks for that database: another one that
        // opened instead (the default) is no success.
        const QString named = GetCommandLineFile();
        const bool namedOpened = named.isEmpty() || m_commandLineFileOpened;
        const bool opened = m_databaseOpened && namedOpened && m_frame && m_frame->GetMdiChildCount() > 0;
        if (!namedOpened)
            std::fprintf(stderr, "The database file %s was not opened.\n", qPrintable(named));
        m_clock.restart();
        ExitInstance();
        Phase(QStringLiteral("exit"));
        for (const auto& [name, ms] : m_phases)
            std::printf("phase %-16s %8.2f ms\n", qPrintable(name), ms);
        std::fflush(stdout);
        return opened ? 0 : kExitNoDatabase;
    }
    const int code = QApplication::exec();
    ExitInstance();
    return code;
}

int CWQTApp::ExitInstance()
{
    // A first start that ends early still leaves its accounts file; hashing
    // begun for a load that never came (a hand-off) ends here, while the
    // application object its notice posts to is still there.
    FinishAccounts();
    GetUserAccounts().DropPendingPasswords();
    m_dbDialogs.reset();
    if (m_frame) {
        {
            // An unchanged placement leaves the file alone: each write syncs it to disk twice.
            platform::PrepareOwnerSettingsFile(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
            QSettings settings(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
            const QByteArray placement = m_frame->saveGeometry();
            if (settings.value(QStringLiteral("MainFrame/Placement")).toByteArray() != placement)
                settings.setValue(QStringLiteral("MainFrame/Placement"), placement);
        }
        delete m_frame;
        m_frame = nullptr;
    }
    COpenDbDlg::SetWindowHost(nullptr);
    RemoveRightWarning();
    RemoveDbErrorBox();
    // The lock goes before a restart, so the new process can take it.
    m_instance->Release();
    if (m_restartRequested)
        QProcess::startDetached(platform::ProgramFilePath(), {});
    return 0;
}

void CWQTApp::RequestApplicationExit(bool)
{
    if (!m_frame)
        return;
    m_frame->hide();
    m_restartRequested = true;
    QTimer::singleShot(0, m_frame, &QWidget::close);
}

void CWQTApp::EnsureDataFolders()
{
    EnsureOwnerFolder(GetDataFolder());
    EnsureOwnerFolder(GetDbFolder());
}

void CWQTApp::BeginAccountsLoadEarly()
{
    // A first start hashes the default passwords while it goes on; the file is
    // written once they are ready, on the user-interface thread. Ready before
    // there is an application object to tell (not seen: the hashing takes far
    // longer than making it), the file waits for the first use of the accounts
    // or the exit, which finish the passwords first.
    ::BeginLoadUserAccounts(GetDataFolder(), [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { FinishAccounts(); }, Qt::QueuedConnection);
    });
}

void CWQTApp::BeginAccountsLoad()
{
    BeginAccountsLoadEarly();
}

void CWQTApp::RestoreSampleDatabase()
{
    // A copy that fails is said, with its reason: without it the start finds
    // no database or no list and could not tell why.
    std::uint64_t size = 0;
    QString sampleError;
    ::RestoreSampleDatabase(size, &sampleError);
    QString libraryError;
    RestoreBearingLibraryFromBackup(&libraryError);
    for (const QString& error : {sampleError, libraryError}) {
        if (!error.isEmpty())
            ShowMessage(error, QStringLiteral("Error"));
    }
}

void CWQTApp::LoadGraphColors()
{
    InitCommonGdiObjects();
    ::LoadGraphColors();
    RegisterCellAlarmEvaluator();
    Phase(QStringLiteral("folders"));
}

void CWQTApp::RegisterStringSections()
{
    ::RegisterStringSections();
}

bool CWQTApp::CreateUserSettingsIfMissing()
{
    return ::CreateUserSettingsIfMissing();
}

void CWQTApp::LoadSettings()
{
    GetUserSettings().Load();
    Phase(QStringLiteral("settings"));
}

bool CWQTApp::SaveSettings()
{
    return GetUserSettings().Save();
}

void CWQTApp::ShowLanguageChoice()
{
    // Nobody is there to choose in an unattended start: the shipped default stays.
    if (m_exitAfterStart)
        return;
    IntroDlg dialog;
    dialog.exec();
}

CStringPair CWQTApp::GetLanguageSetting()
{
    return ::GetLanguageSetting();
}

void CWQTApp::SetLanguageSetting(const CStringPair& language)
{
    ::SetLanguageSetting(language);
}

QString CWQTApp::GetLanguageFolder()
{
    return GetLngFolder();
}

bool CWQTApp::FileExists(const QString& path)
{
    return ::FileExists(path);
}

void CWQTApp::LoadLanguage(const QString& path)
{
    GetStrManager().LoadLanguage(path);
    Phase(QStringLiteral("language"));
}

void CWQTApp::ShowMessage(const QString& text, const QString& caption)
{
    if (m_exitAfterStart) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return;
    }
    QMessageBox::critical(nullptr, caption, text);
}

bool CWQTApp::IsOneInstanceOn()
{
    return GetUserSettings().OneInstance != 0;
}

IStartupPlatform::InstanceState CWQTApp::AcquireSingleInstance()
{
    switch (m_instance->Acquire()) {
    case CSingleInstance::Result::First:
        return InstanceState::First;
    case CSingleInstance::Result::Running:
        return InstanceState::Running;
    case CSingleInstance::Result::Failed:
        std::fprintf(stderr, "single instance: %s\n", qPrintable(m_instance->ErrorText()));
        return InstanceState::Failed;
    }
    return InstanceState::Failed;
}

void CWQTApp::HandOffToRunningInstance(const QString& file)
{
    m_instance->SendToRunning(file);
}

void CWQTApp::LoadDbRegistry()
{
    // The server back ends join the list offered for new databases while their
    // ODBC driver is installed.
    RegisterServerBackends();
    InitDbRegistry();
    // Every database object reports through the registry's sink: its texts reach
    // the user in the error box.
    InstallDbErrorBox(m_exitAfterStart);
    SetDbOpenPrompts(m_prompts.get());
    GetDbBackendList();
    ::LoadDbRegistry();
    Phase(QStringLiteral("registry"));
}

void CWQTApp::RegisterDragFormats()
{
    DragFormatRegistry::RegisterDragFormats();
    // Drops and pointers ask for Shift, Ctrl and the left button as they are now.
    static GraveKeyTracker* grave = nullptr;
    if (!grave) {
        grave = new GraveKeyTracker;
        qApp->installEventFilter(grave);
    }
    SetKeyStateHook([](ModifierKey key) {
        if (key == ModifierKey::Grave)
            return grave->held;
        if (key == ModifierKey::LeftButton)
            return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
        const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
        return keys.testFlag(key == ModifierKey::Shift ? Qt::ShiftModifier : Qt::ControlModifier);
    });
    // Long tasks of the desktop program run under the modal progress dialog.
    static ProgressDialogRunner runner;
    CProgress::SetRunner(&runner);
    // The log of an import opens in the program's own text viewer.
    SetConversionLogViewer([](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString text = platform::MultiByteToWide(file.readAll(), platform::CP_ACP);
        CTextViewerDlg viewer(&text, path, QApplication::activeWindow());
        viewer.exec();
    });
}

void CWQTApp::PrepareFrameSupport()
{
    SetUpIconTheme();
    Phase(QStringLiteral("icons"));
}

bool CWQTApp::IsSplashOn()
{
    // Nobody is there to see it in an unattended start.
    return GetUserSettings().InfoDlgOnStartup != 0 && !m_exitAfterStart;
}

void CWQTApp::ShowSplash(int lifetimeMs)
{
    ShowInfoWindow(lifetimeMs, nullptr);
}

QString CWQTApp::GetCommandLineFile()
{
    return CleanCommandLineFile(m_arguments);
}

void CWQTApp::LoadUserAccounts()
{
    QString error;
    ::LoadUserAccounts(GetDataFolder(), &error);
    if (!error.isEmpty())
        ShowMessage(error, AppText("Common", "Warning", "Warning"));
    Phase(QStringLiteral("accounts"));
}

bool CWQTApp::CreateMainFrame(const QString& startupFile)
{
    m_frame = new CMainFrame(startupFile);
    if (!m_frame->Create()) {
        delete m_frame;
        m_frame = nullptr;
        return false;
    }
    COpenDbDlg::SetWindowHost(m_frame);
    m_dbDialogs = std::make_unique<CDbAdminDialogs>(m_frame);
    QObject::connect(m_instance.get(), &CSingleInstance::MessageReceived, m_frame, &CMainFrame::OnHandOff);
    const QByteArray placement =
        QSettings(QStringLiteral("Velko"), QStringLiteral("PVX2014")).value(QStringLiteral("MainFrame/Placement")).toByteArray();
    bool maximised = false;
    if (placement.isEmpty() || !m_frame->restoreGeometry(placement)) {
        const QScreen* screen = m_frame->screen() ? m_frame->screen() : QGuiApplication::primaryScreen();
        const FramePlacement first =
            FirstFramePlacement(screen ? screen->availableGeometry() : QRect(), QSize(1280, 800));
        m_frame->setGeometry(first.rect);
        maximised = first.maximised;
    }
    if (maximised)
        m_frame->showMaximized();
    else
        m_frame->show();
    m_frame->repaint();
    Phase(QStringLiteral("frame and ribbon"));
    return true;
}

bool CWQTApp::AreAccountsLoaded()
{
    return GetUserAccounts().IsLoaded();
}

bool CWQTApp::AreAccountsOn()
{
    return GetUserAccounts().GetAccountsEnabled() != 0;
}

bool CWQTApp::IsUserLoggedIn()
{
    return GetUserAccounts().GetCurrentUser() != nullptr;
}

void CWQTApp::ShowLogIn()
{
    LogInDlg dialog(m_frame);
    dialog.exec();
}

void CWQTApp::UpdateMainFrameTitle()
{
    ::UpdateMainFrameTitle();
}

int CWQTApp::OpenDatabaseFile(const QString& path)
{
    const int opened = m_frame ? m_frame->OpenDatabaseFile(path) : 0;
    m_databaseOpened = m_databaseOpened || opened != 0;
    if (!path.isEmpty() && path == GetCommandLineFile())
        m_commandLineFileOpened = m_commandLineFileOpened || opened != 0;
    return opened;
}

bool CWQTApp::OpenDefaultDatabase()
{
    const bool opened = m_frame && m_frame->OpenDefaultDatabase();
    m_databaseOpened = m_databaseOpened || opened;
    return opened;
}
