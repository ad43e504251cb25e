#pragma once

#include "db/DbSqlite.h"
#include "db_admin/DbDialogModels.h"
#include "db_server/DbMsSql.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Thin views over the dialog rules; texts come from the language sections.

class CNewDbSQLiteDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CNewDbSQLiteDlg(QWidget* parent = nullptr);
    // Starts again from the proposed name and the default location.
    int exec() override;
    // Shows what the user typed before (a file that could not be made) instead.
    int ExecTyped(const QString& name, const QString& path);
    void accept() override;
    QString GetName() const { return m_model.GetName(); }
    QString GetPath() const { return m_model.GetPath(); }
    NewDbSQLiteDlgModel& Model() { return m_model; }

private:
    void Show();
    NewDbSQLiteDlgModel m_model;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_path = nullptr;
    QRadioButton* m_default = nullptr;
    QRadioButton* m_other = nullptr;
    QPushButton* m_browse = nullptr;
};

class AddDbSQLiteDlg : public QDialog
{
    Q_OBJECT
public:
    // fileChooser: the open-file dialog (initial folder in, chosen file or empty out).
    using FileChooser = std::function<QString(QWidget* owner, const QString& initialFolder)>;
    explicit AddDbSQLiteDlg(FileChooser chooser, QWidget* parent = nullptr);
    // 0 when no file was chosen in the file dialog that opens first.
    int exec() override;
    QString GetName() const { return m_model.GetName(); }
    QString GetPath() const { return m_model.GetPath(); }

private:
    void Browse();
    void Refresh();
    AddDbSQLiteDlgModel m_model;
    FileChooser m_chooser;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_path = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

class CNewDbMsSqlDlg : public QDialog
{
    Q_OBJECT
public:
    CNewDbMsSqlDlg(const QString& driverName, const QString& displayName, bool newDatabase,
                   QWidget* parent = nullptr);
    void accept() override;
    NewDbMsSqlDlgModel& Model() { return m_model; }
    void FillServerList();
    // What the user typed before (a refused connection), shown again.
    void ShowTyped(const ServerDbDialogValues& values);

private:
    NewDbMsSqlDlgModel m_model;
    QLineEdit* m_database = nullptr;
    QComboBox* m_server = nullptr;
    QCheckBox* m_trusted = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_online = nullptr;
};

class VacuumModeDlg : public QDialog
{
    Q_OBJECT
public:
    VacuumModeDlg(DB_SQLite* db, QWidget* parent = nullptr);
    void accept() override;

private:
    VacuumModeDlgModel m_model;
    QButtonGroup* m_modes = nullptr;
};

// The dialogs of the SQLite and server back ends, owned by a window of the
// program. Install once at start-up; Uninstall before the window goes.
class CDbAdminDialogs : public ISqliteDbDialogs, public IServerDbDialog
{
public:
    explicit CDbAdminDialogs(QWidget* owner);
    ~CDbAdminDialogs() override;
    int RunNewDbSQLiteDlg(QString& name, QString& path) override;
    int RunAddDbSQLiteDlg(QString& name, QString& path) override;
    int RunServerDbDialog(const QString& driverName, const QString& displayName, bool newDatabase,
                          ServerDbDialogValues& values) override;

private:
    QWidget* m_owner;
    std::unique_ptr<CNewDbSQLiteDlg> m_newSqlite; // shown again after each failure
};

// Shows a message of the dialogs: caption Error, OK only.
void ShowDbDialogError(QWidget* owner, const QString& text);
