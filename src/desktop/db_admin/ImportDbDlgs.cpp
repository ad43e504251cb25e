/*
 * Asks the user where the old data to import are, either in Access files or in an SQL Server
 * database with a service file. Both dialogs copy their fields into a model through ReadFields()
 * before using it, and the model then supplies paths, lists or a refusal. The file picker and the
 * server search are passed in as functions. In the SQL dialog the two lists are fetched when their
 * drop-downs open, behind a wait cursor.
 */
#include "db_admin/ImportDbDlgs.h"

#include "db_admin/DialogParts.h"
#include "db/DbRegistry.h"
#include "db_admin/DbAdminTexts.h"
#include "settings/StrBearings.h"
#include "db_admin/ODBCEnum.h"
#include "db_server/OdbcEnv.h"
#include "settings/StrCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMdbFilter = QStringLiteral("Access  database (*.mdb)");
const QString kServiceFilter = QStringLiteral("Access (*.mdb)");

QPushButton* BrowseButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    // With auto-default off, Enter is not taken by this button and goes to the dialog's default
    // button.
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    return button;
}

// Shows the wait cursor for as long as the object lives, on early returns too. Qt keeps override
// cursors on a stack, so a copy would restore one too many; copying is therefore disabled.
class WaitCursorScope
{
public:
    WaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursorScope() { QApplication::restoreOverrideCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

void ShowError(QWidget* owner, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

// Returns an empty string when the user cancels, and the browse methods of both dialogs then clear
// their field.
QString ChooseImportFile(QWidget* owner, const QString& title, const QString& filter, const QString& start)
{
    return QFileDialog::getOpenFileName(owner, title, start, filter + QStringLiteral(";;"));
}

ImportDbDlg::ImportDbDlg(ImportFileChooser chooser, QWidget* parent) : QDialog(parent), m_chooser(std::move(chooser))
{
    setWindowTitle(g_strImportDlg.MDBTitle);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(g_strImportDlg.MDBDatabaseFile, this), 0, 0, 1, 2);
    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("database"));
    m_database->setMinimumWidth(360);
    layout->addWidget(m_database, 1, 0);
    QPushButton* browseDb = BrowseButton(this, "browseDatabase");
    layout->addWidget(browseDb, 1, 1);
    layout->addWidget(new QLabel(g_strImportDlg.MDBServiceDatabase, this), 2, 0, 1, 2);
    m_service = new QLineEdit(this);
    m_service->setObjectName(QStringLiteral("service"));
    layout->addWidget(m_service, 3, 0);
    QPushButton* browseService = BrowseButton(this, "browseService");
    layout->addWidget(browseService, 3, 1);
    layout->addWidget(OkCancelButtons(this), 4, 0, 1, 2);
    connect(browseDb, &QPushButton::clicked, this, &ImportDbDlg::BrowseDatabase);
    connect(browseService, &QPushButton::clicked, this, &ImportDbDlg::BrowseService);
}

void ImportDbDlg::ReadFields()
{
    m_model.OnFieldsRead(m_database->text(), m_service->text());
}

void ImportDbDlg::BrowseDatabase()
{
    // A typed path is where the picker starts.
    ReadFields();
    // Without a chooser the result is the same as after a cancelled picker: an empty path.
    m_model.OnDatabaseBrowsed(m_chooser ? m_chooser(this, g_strImportDlg.MDBDatabaseFile, kMdbFilter,
                                                    m_model.GetDatabasePath())
                                        : QString());
    m_database->setText(m_model.GetDatabasePath());
}

void ImportDbDlg::BrowseService()
{
    // Reads both fields, so a typed database path also reaches the model, trimmed.
    ReadFields();
    m_model.OnServiceBrowsed(m_chooser ? m_chooser(this, g_strImportDlg.MDBServiceDatabase, kServiceFilter,
                                                   m_model.GetServicePath())
                                       : QString());
    m_service->setText(m_model.GetServicePath());
}

void ImportDbDlg::accept()
{
    ReadFields();
    const QString refusal = m_model.Refusal();
    if (refusal.isEmpty()) {
        QDialog::accept();
        return;
    }
    // The dialog stays open with what was typed, to be put right.
    QMessageBox box(QMessageBox::Warning, g_strCommon.Error, refusal, QMessageBox::Ok, this);
    // Once the box is closed, the focus goes to the field at fault. Refusal() begins its text with
    // that field's label, so the prefix tells which one it is; changing how those texts begin
    // would break this choice.
    box.exec();
    (refusal.startsWith(g_strImportDlg.MDBServiceDatabase) ? m_service : m_database)->setFocus();
}

ImportDbDlg_SQL::ImportDbDlg_SQL(ImportFileChooser chooser, ImportDbDlgSqlModel::ServerLister lister, QWidget* parent)
    : QDialog(parent), m_chooser(std::move(chooser)), m_lister(std::move(lister))
{
    // A lister passed in is used as it is; without one, the servers are looked up through ODBC for
    // the chosen driver.
    if (!m_lister) {
        m_lister = [](const QString& driver) {
            std::vector<QString> servers;
            EnumOdbcServers(servers, driver);
            return servers;
        };
    }
    setWindowTitle(g_strImportDlg.SQLTitle);
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Puts a label and its field on the current row and moves on. Widgets added without it have to
    // advance row themselves, as the trusted box does with row++.
    auto addRow = [&](const QString& label, QWidget* field) {
        layout->addWidget(new QLabel(label, this), row, 0);
        layout->addWidget(field, row, 1, 1, 2);
        ++row;
    };
    m_driver = new QComboBox(this);
    m_driver->setObjectName(QStringLiteral("driver"));
    m_driver->addItems(ImportDbDlgSqlModel::AvailableDrivers());
    addRow(g_strImportDlg.SQLDriver, m_driver);
    auto* server = new FillOnPopupCombo(this);
    server->setEditable(true);
    server->beforePopup = [this]() { FillServerList(); };
    m_server = server;
    m_server->setObjectName(QStringLiteral("server"));
    m_server->setMinimumWidth(280);
    addRow(g_strImportDlg.SQLServer, m_server);
    m_trusted = new QCheckBox(g_strNewDbMsSqlDlg.TrustedConnection, this);
    m_trusted->setObjectName(QStringLiteral("trusted"));
    layout->addWidget(m_trusted, row++, 1, 1, 2);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("user"));
    addRow(g_strImportDlg.SQLUser, m_user);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    addRow(g_strImportDlg.SQLPassword, m_password);
    auto* database = new FillOnPopupCombo(this);
    database->setEditable(true);
    // Each opening gets a new enumerator that is not yet connected, as OnDatabaseListOpened()
    // requires.
    database->beforePopup = [this]() {
        ODBCEnum enumerator(GetDbErrorSink());
        FillDatabaseList(enumerator);
    };
    m_database = database;
    m_database->setObjectName(QStringLiteral("databaseName"));
    addRow(g_strImportDlg.SQLDBName, m_database);
    layout->addWidget(new QLabel(g_strImportDlg.MDBServiceDatabase, this), row++, 0, 1, 3);
    m_service = new QLineEdit(this);
    m_service->setObjectName(QStringLiteral("service"));
    layout->addWidget(m_service, row, 0, 1, 2);
    QPushButton* browse = BrowseButton(this, "browseService");
    layout->addWidget(browse, row++, 2);
    layout->addWidget(OkCancelButtons(this), row, 0, 1, 3);
    connect(browse, &QPushButton::clicked, this, &ImportDbDlg_SQL::BrowseService);
    // toggled also fires when code changes the box, so the credential fields follow in that case
    // too. No first call is needed, because the box and the model both start unticked with the
    // fields enabled.
    connect(m_trusted, &QCheckBox::toggled, this, &ImportDbDlg_SQL::OnTrusted);
}

void ImportDbDlg_SQL::ReadFields()
{
    m_model.ReadFields(m_driver->currentText(), m_server->currentText(), m_database->currentText(), m_user->text(),
                       m_password->text(), m_service->text());
}

void ImportDbDlg_SQL::FillServerList()
{
    // The model's list decides, not the combo box: once servers were found, later openings show
    // the entries already there.
    if (!m_model.GetServers().isEmpty())
        return;
    // The lister is given the driver stored in the model, so the fields must be read before it
    // runs.
    ReadFields();
    WaitCursorScope wait;
    // The first entry added to the empty box would replace the typed text, hence the saving and
    // restoring.
    const QString typed = m_server->currentText();
    m_server->addItems(m_model.OnServerListOpened(m_lister));
    m_server->setEditText(typed);
}

void ImportDbDlg_SQL::FillDatabaseList(ODBCEnum& enumerator)
{
    ReadFields();
    ImportDbDlgSqlModel::ListResult result;
    {
        // The inner block ends before any message is shown, so the normal cursor is back when the
        // error box opens.
        WaitCursorScope wait;
        result = m_model.OnDatabaseListOpened(enumerator);
    }
    if (result == ImportDbDlgSqlModel::ListResult::ConnectFailed) {
        ShowError(this, QStringLiteral("Can't connect sql server"));
        // The entries from an earlier success stay in the box, and the drop-down still opens with
        // them.
        return;
    }
    if (result == ImportDbDlgSqlModel::ListResult::ReadFailed) {
        ShowError(this, QStringLiteral("Can't read database names"));
        return;
    }
    // Must be read before clear(), which empties the edit line along with the entries.
    const QString typed = m_database->currentText();
    m_database->clear();
    m_database->addItems(m_model.GetDatabases());
    m_database->setEditText(typed);
}

void ImportDbDlg_SQL::BrowseService()
{
    const QString chosen =
        m_chooser ? m_chooser(this, QStringLiteral("Select service file"), kMdbFilter, m_service->text()) : QString();
    // Only the field changes here; the model learns of the path at the next ReadFields().
    m_service->setText(chosen);
}

void ImportDbDlg_SQL::OnTrusted(bool ticked)
{
    m_model.SetTrusted(ticked);
    m_user->setEnabled(m_model.AreCredentialsEnabled());
    m_password->setEnabled(m_model.AreCredentialsEnabled());
}

// Takes over the fields and closes without trying the connection. User and password are stored
// even when the trusted box is ticked, but ConnectionString() then leaves them out.
void ImportDbDlg_SQL::accept()
{
    ReadFields();
    m_model.SetTrusted(m_trusted->isChecked());
    QDialog::accept();
}
