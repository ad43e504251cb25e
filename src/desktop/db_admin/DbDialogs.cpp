/*
 * Lets the user name a new SQLite database, attach an existing one, enter the connection data of a
 * server database or pick a vacuum mode. Each dialog owns a model that holds its state and makes
 * its decisions, while the widgets pass edits in and are redrawn from it. CNewDbSQLiteDlg and
 * CNewDbMsSqlDlg ask their model in accept() and stay open when it refuses. The database back ends
 * reach the first three through CDbAdminDialogs, which registers itself with them and returns a
 * result code, 1 for OK, with the values in reference parameters.
 */
#include "db_admin/DbDialogs.h"

#include "db_admin/DialogParts.h"
#include "common/FileUtils.h"
#include "db_admin/DbAdminTexts.h"
#include "db_server/OdbcEnv.h"
#include "model/dbinterface/StrDb.h"
#include "settings/StrCommon.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>


namespace {

// Call it only with a refusal: a value other than EmptyName and HasSeparator, Ok included, shows
// the AlreadyExists text. The box is modal, so the focus moves after it is closed, and with the
// whole name selected the next key typed replaces it.
void ShowNameCheck(QWidget* owner, DbNameCheck check, QLineEdit* edit)
{
    ShowDbDialogError(owner, check == DbNameCheck::EmptyName      ? g_strDb.EnterDatabaseName
                             : check == DbNameCheck::HasSeparator ? g_strNewDbSQLiteDlg.NameSeparator
                                                                  : g_strDb.AlreadyExists);
    edit->setFocus();
    edit->selectAll();
}

} // namespace

void ShowDbDialogError(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, g_strCommon.Error, text, QMessageBox::Ok, owner);
    // The standard button would carry Qt's own wording, so its text is replaced by the one from
    // the language section.
    box.button(QMessageBox::Ok)->setText(g_strCommon.OK);
    box.exec();
}

CNewDbSQLiteDlg::CNewDbSQLiteDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(g_strNewDbSQLiteDlg.Title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(g_strNewDbSQLiteDlg.DatabaseName, this));
    m_name = new QLineEdit(this);
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(g_strNewDbSQLiteDlg.DatabaseFile, this));
    m_default = new QRadioButton(g_strNewDbSQLiteDlg.FileDefault, this);
    layout->addWidget(m_default);
    auto* otherRow = new QHBoxLayout;
    m_other = new QRadioButton(g_strNewDbSQLiteDlg.FileOther, this);
    m_path = new QLineEdit(this);
    m_path->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setFixedWidth(32);
    otherRow->addWidget(m_other);
    otherRow->addWidget(m_path, 1);
    otherRow->addWidget(m_browse);
    layout->addLayout(otherRow);
    layout->addWidget(OkCancelButtons(this));

    // textEdited fires for the user's typing but not for setText(), so Show() can fill the fields
    // without feeding the values back into the model. Only the path is written here, because
    // setting the name while it is being typed would throw the cursor to its end.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.OnNameChanged(text);
        m_path->setText(m_model.GetPath());
    });
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.OnPathChanged(text); });
    // Serves both radio buttons, so it reads the state of m_default instead of asking which one
    // was clicked. Like textEdited above, clicked is not emitted when Show() calls setChecked().
    auto location = [this] {
        m_model.OnLocationChanged(m_default->isChecked());
        Show();
    };
    connect(m_default, &QRadioButton::clicked, this, location);
    connect(m_other, &QRadioButton::clicked, this, location);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        QString chosen;
        BrowseForFolder(m_model.BrowseStartFolder(), this, chosen);
        m_model.OnBrowsed(chosen);
        Show();
    });
}

// Copies the whole model state into the widgets, so it must follow each model change that can
// touch more than one field. The radio buttons exclude each other and Qt ignores unticking the
// ticked one: going from default to other, the first setChecked(false) does nothing and ticking
// m_other then clears m_default.
void CNewDbSQLiteDlg::Show()
{
    m_name->setText(m_model.GetName());
    m_path->setText(m_model.GetPath());
    m_default->setChecked(m_model.IsDefaultLocation());
    m_other->setChecked(!m_model.IsDefaultLocation());
    m_path->setEnabled(m_model.IsPathEnabled());
    m_browse->setEnabled(m_model.IsPathEnabled());
}

int CNewDbSQLiteDlg::exec()
{
    m_model.Open(g_strNewDbSQLiteDlg.DefDbName);
    Show();
    m_name->setFocus();
    return QDialog::exec();
}

int CNewDbSQLiteDlg::ExecTyped(const QString& name, const QString& path)
{
    // Ends in QDialog::exec() and not in this class's exec(), which would call Open() and replace
    // the typed values with the proposed name.
    m_model.Reopen(name, path);
    Show();
    m_name->setFocus();
    return QDialog::exec();
}

void CNewDbSQLiteDlg::accept()
{
    const DbNameCheck check = m_model.Accept();
    if (check != DbNameCheck::Ok) {
        ShowNameCheck(this, check, m_name);
        return;
    }
    QDialog::accept();
}

AddDbSQLiteDlg::AddDbSQLiteDlg(FileChooser chooser, QWidget* parent) : QDialog(parent), m_chooser(std::move(chooser))
{
    setWindowTitle(g_strAttacheDbSQLiteDlg.WndCpt);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(g_strAttacheDbSQLiteDlg.NameStat, this), 0, 0, 1, 2);
    m_name = new QLineEdit(this);
    layout->addWidget(m_name, 1, 0, 1, 2);
    layout->addWidget(new QLabel(g_strAttacheDbSQLiteDlg.LocationStat, this), 2, 0, 1, 2);
    m_path = new QLineEdit(this);
    // The path cannot be typed; it changes only through Browse().
    m_path->setEnabled(false);
    m_path->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    layout->addWidget(m_path, 3, 0);
    layout->addWidget(browse, 3, 1);
    m_buttons = OkCancelButtons(this);
    layout->addWidget(m_buttons, 4, 0, 1, 2);
    connect(browse, &QPushButton::clicked, this, &AddDbSQLiteDlg::Browse);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.OnNameChanged(text);
        Refresh();
    });
}

void AddDbSQLiteDlg::Browse()
{
    // Without a chooser the model stays as it is and the fields are merely redrawn.
    if (m_chooser)
        m_model.OnFileChosen(m_chooser(this, m_model.InitialFolder()));
    m_name->setText(m_model.GetName());
    m_path->setText(m_model.GetPath());
    Refresh();
}

void AddDbSQLiteDlg::Refresh()
{
    // OkCancelButtons() gives the box one accept and one reject button, and buttons() lists the
    // accept role first, so first() is OK.
    m_buttons->buttons().first()->setEnabled(m_model.IsOkEnabled());
}

// The file dialog comes up before this one is visible. If no path results, the 0 returned equals
// QDialog::Rejected, so a caller sees an ordinary cancel.
int AddDbSQLiteDlg::exec()
{
    Refresh();
    Browse();
    if (!m_model.HasPath())
        return 0;
    m_name->setFocus();
    m_name->selectAll();
    return QDialog::exec();
}

CNewDbMsSqlDlg::CNewDbMsSqlDlg(const QString& driverName, const QString& displayName, bool newDatabase,
                               QWidget* parent)
    : QDialog(parent), m_model(driverName, displayName, newDatabase)
{
    setWindowTitle(m_model.Caption());
    auto* layout = new QVBoxLayout(this);
    auto addRow = [&](const QString& label, QWidget* field) {
        layout->addWidget(new QLabel(label, this));
        layout->addWidget(field);
    };
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("database"));
    addRow(g_strNewDbMsSqlDlg.DatabaseName, m_database);
    // beforePopup exists only in FillOnPopupCombo, so it is set through this pointer before the
    // box is kept as a plain QComboBox.
    auto* server = new FillOnPopupCombo(this);
    server->beforePopup = [this] { FillServerList(); };
    m_server = server;
    m_server->setEditable(true);
    m_server->setInsertPolicy(QComboBox::InsertAlphabetically);
    addRow(g_strNewDbMsSqlDlg.Server, m_server);
    m_trusted = new QCheckBox(g_strNewDbMsSqlDlg.TrustedConnection, this);
    m_trusted->setObjectName(QStringLiteral("trusted"));
    layout->addWidget(m_trusted);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    addRow(g_strNewDbMsSqlDlg.User, m_user);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    addRow(g_strNewDbMsSqlDlg.Password, m_password);
    m_online = new QCheckBox(g_strNewDbMsSqlDlg.OnlineDB, this);
    m_online->setChecked(m_model.online);
    m_online->setVisible(m_model.IsOnlineVisible());
    layout->addWidget(m_online);
    layout->addWidget(OkCancelButtons(this));
    setMinimumWidth(360);

    auto credentials = [this] {
        m_model.trusted = m_trusted->isChecked();
        m_user->setEnabled(m_model.AreCredentialsEnabled());
        m_password->setEnabled(m_model.AreCredentialsEnabled());
    };
    // Run once by hand so that the model and the two credential fields agree with the box before
    // the first click.
    credentials();
    connect(m_trusted, &QCheckBox::clicked, this, credentials);
    connect(m_online, &QCheckBox::clicked, this, [this](bool on) { m_model.online = on; });
    m_database->setFocus();
}

// setChecked() does not emit clicked, so the handlers from the constructor do not run; trusted and
// online are therefore written to the model here as well. The text fields need no such step, since
// accept() reads them.
void CNewDbMsSqlDlg::ShowTyped(const ServerDbDialogValues& values)
{
    m_database->setText(values.database);
    m_server->setEditText(values.server);
    m_user->setText(values.user);
    m_password->setText(values.password);
    m_trusted->setChecked(values.trusted);
    m_model.trusted = values.trusted;
    m_user->setEnabled(m_model.AreCredentialsEnabled());
    m_password->setEnabled(m_model.AreCredentialsEnabled());
    m_online->setChecked(values.online);
    m_model.online = values.online;
}

void CNewDbMsSqlDlg::FillServerList()
{
    // A filled list is not read again; after an empty result the next opening asks the model once
    // more.
    if (m_server->count() > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList& servers = m_model.OnServerListOpened([](const QString& driver) {
        std::vector<QString> found;
        EnumOdbcServers(found, driver);
        return QStringList(found.begin(), found.end());
    });
    // Adding entries to an empty editable combo box selects the first one and overwrites the text,
    // so what the user typed is saved first and put back afterwards.
    const QString typed = m_server->currentText();
    m_server->addItems(servers);
    m_server->setEditText(typed);
    QApplication::restoreOverrideCursor();
}

void CNewDbMsSqlDlg::accept()
{
    // The texts reach the model only at this point, so it holds no current values for them while
    // the dialog is open. The online flag is missing here because its click handler keeps it up to
    // date.
    m_model.database = m_database->text();
    m_model.server = m_server->currentText();
    m_model.user = m_user->text();
    m_model.password = m_password->text();
    m_model.trusted = m_trusted->isChecked();
    if (m_model.Accept() != DbNameCheck::Ok) {
        ShowNameCheck(this, DbNameCheck::AlreadyExists, m_database);
        return;
    }
    QDialog::accept();
}

VacuumModeDlg::VacuumModeDlg(DB_SQLite* db, QWidget* parent) : QDialog(parent), m_model(db)
{
    setWindowTitle(QStringLiteral("#Vacuum Mode"));
    auto* layout = new QVBoxLayout(this);
    m_modes = new QButtonGroup(this);
    const QString names[] = {QStringLiteral("#None"), QStringLiteral("#Full"), QStringLiteral("#Incremental")};
    // The position in names is at once the value compared with GetMode() and the button id. A mode
    // of 2 ticks "#Incremental", and checkedId() gives 2 back in accept(), so the order of the
    // names must not change.
    for (int mode = 0; mode < 3; ++mode) {
        auto* radio = new QRadioButton(names[mode], this);
        radio->setEnabled(m_model.AreChoicesEnabled());
        radio->setChecked(m_model.GetMode() == mode);
        m_modes->addButton(radio, mode);
        layout->addWidget(radio);
    }
    layout->addWidget(OkCancelButtons(this));
}

void VacuumModeDlg::accept()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // checkedId() is -1 if no button is ticked.
    m_model.Accept(m_modes->checkedId());
    QApplication::restoreOverrideCursor();
    QDialog::accept();
}

// Both back ends keep a pointer to this object until the destructor clears it. The object must go
// before its owner: m_newSqlite is a Qt child of that window and is also held by a unique_ptr, so
// only one of the two may get to delete it.
CDbAdminDialogs::CDbAdminDialogs(QWidget* owner) : m_owner(owner)
{
    DB_SQLite::SetDialogs(this);
    DB_MsSql_2008::SetDialog(this);
}

CDbAdminDialogs::~CDbAdminDialogs()
{
    DB_SQLite::SetDialogs(nullptr);
    DB_MsSql_2008::SetDialog(nullptr);
}

// The dialog is created on first use and kept for later calls. Two empty strings start a fresh
// entry, while a name or a path alone is enough to show the typed values again. Both parameters
// are overwritten even on cancel, so the caller has to look at the result, 1 for OK and 2 for
// cancel.
int CDbAdminDialogs::RunNewDbSQLiteDlg(QString& name, QString& path)
{
    if (!m_newSqlite)
        m_newSqlite = std::make_unique<CNewDbSQLiteDlg>(m_owner);
    // Values coming in are what a refused attempt typed.
    const int shown = name.isEmpty() && path.isEmpty() ? m_newSqlite->exec() : m_newSqlite->ExecTyped(name, path);
    const int result = shown == QDialog::Accepted ? 1 : 2;
    name = m_newSqlite->GetName();
    path = m_newSqlite->GetPath();
    return result;
}

int CDbAdminDialogs::RunAddDbSQLiteDlg(QString& name, QString& path)
{
    AddDbSQLiteDlg dialog(
        [](QWidget* owner, const QString& folder) {
            return QFileDialog::getOpenFileName(owner, QString(), folder, QStringLiteral("SQLite Database (*.wqd)"));
        },
        m_owner);
    const int result = dialog.exec();
    name = dialog.GetName();
    path = dialog.GetPath();
    // Cancelling gives 0 here, whether in the file dialog or in this one, and not the 2 of the
    // other two methods.
    return result == QDialog::Accepted ? 1 : result;
}

int CDbAdminDialogs::RunServerDbDialog(const QString& driverName, const QString& displayName, bool newDatabase,
                                       ServerDbDialogValues& values)
{
    CNewDbMsSqlDlg dialog(driverName, displayName, newDatabase, m_owner);
    if (values.typed)
        dialog.ShowTyped(values);
    // On cancel the caller's values stay untouched.
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    const NewDbMsSqlDlgModel& model = dialog.Model();
    values.database = model.database;
    values.server = model.server;
    values.user = model.user;
    values.password = model.password;
    values.trusted = model.trusted;
    values.online = model.online;
    return 1;
}
