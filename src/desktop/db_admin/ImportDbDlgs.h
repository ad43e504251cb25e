#pragma once

#include "db_admin/ImportDbDlgModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Thin views over the import source rules; texts from the "ImportDlg" section.

// The file pickers: title, filter and the start file in; the chosen file or
// empty out. Tests answer without a window.
using ImportFileChooser =
    std::function<QString(QWidget* owner, const QString& title, const QString& filter, const QString& start)>;
// The desktop's open-file dialog.
QString ChooseImportFile(QWidget* owner, const QString& title, const QString& filter, const QString& start);

class ImportDbDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ImportDbDlg(ImportFileChooser chooser = ChooseImportFile, QWidget* parent = nullptr);
    void accept() override;
    QString GetDatabasePath() const { return m_model.GetDatabasePath(); }
    QString GetServicePath() const { return m_model.GetServicePath(); }
    void BrowseDatabase();
    void BrowseService();

private:
    // The typed or picked paths of the two fields into the model.
    void ReadFields();

    ImportDbDlgModel m_model;
    ImportFileChooser m_chooser;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_service = nullptr;
};

class ImportDbDlg_SQL : public QDialog
{
    Q_OBJECT
public:
    // lister: the servers a driver sees (the ODBC environment's by default).
    explicit ImportDbDlg_SQL(ImportFileChooser chooser = ChooseImportFile,
                             ImportDbDlgSqlModel::ServerLister lister = {}, QWidget* parent = nullptr);
    void accept() override;
    ImportDbDlgSqlModel& Model() { return m_model; }
    void ReadFields();
    void FillServerList();
    // Connects and lists the server's databases; messages for failures.
    void FillDatabaseList(ODBCEnum& enumerator);
    void BrowseService();

    QString GetDriver() const { return m_model.GetDriver(); }
    QString GetServer() const { return m_model.GetServer(); }
    QString GetDatabaseName() const { return m_model.GetDatabaseName(); }
    QString GetUser() const { return m_model.GetUser(); }
    QString GetPassword() const { return m_model.GetPassword(); }
    QString GetServicePath() const { return m_model.GetServicePath(); }
    bool IsTrusted() const { return m_model.IsTrusted(); }

private:
    void OnTrusted(bool ticked);

    ImportDbDlgSqlModel m_model;
    ImportFileChooser m_chooser;
    ImportDbDlgSqlModel::ServerLister m_lister;
    QComboBox* m_driver = nullptr;
    QComboBox* m_server = nullptr;
    QComboBox* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_service = nullptr;
    QCheckBox* m_trusted = nullptr;
};
