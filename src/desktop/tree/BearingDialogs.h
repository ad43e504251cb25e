#pragma once

#include "model/dbinterface/DbError.h"

#include "tree/BearingLibraryRules.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

// Virtual list over a bearing vector: name and the eight values, striped rows.
class BearingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BearingListModel(QObject* parent = nullptr);
    // Not owned; call Reset after the vector changed.
    void SetBearings(const std::vector<BearingRec>* bearings);
    void Reset();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<BearingRec>* m_bearings = nullptr;
};

// Message boxes, file dialogs and the small bearing dialogs.
class BearingWidgetPrompts : public IBearingPrompts
{
public:
    explicit BearingWidgetPrompts(QWidget* parent) : m_parent(parent) {}
    void Tell(Icon icon, const QString& caption, const QString& text) override;
    bool AskYesNo(const QString& caption, const QString& text) override;
    bool AskName(const QString& initial, QString& name) override;
    int ChooseFound(const std::vector<BearingRec>& found) override;
    bool ChooseLibraryFile(QString& path) override;
    bool RunImport(const QString& path, const QString& caption, std::vector<BearingRec>& chosen) override;
    bool ChooseServiceDb(QString& path) override;
    bool ChooseTargetLibrary(const QString& proposal, QString& path) override;
    std::unique_ptr<CPVX_MDB_SRV> MakeServiceReader() override;

private:
    // The service reader's reports, kept for the box that follows them.
    class ServiceReasons : public IDbError
    {
    public:
        void ShowError(const QString& text) override;
        void ReportError(const QString& format, const QList<PrintfArg>& values = {}) override;
        void SetLogFile(const QString&) override {}
        QStringList lines;
    };

    QWidget* m_parent;
    ServiceReasons m_serviceReasons;
    // The service file chosen, until the next prompt: an error told meanwhile is about it.
    QString m_servicePath;
};

// Asks for the name under which a bearing is stored.
class BearingNameDlg : public QDialog
{
    Q_OBJECT
public:
    BearingNameDlg(const QString& initialName, QWidget* parent);
    QString GetName() const;

private:
    QLineEdit* m_name;
    QPushButton* m_ok;
};

// Picks one of several found bearings.
class BearingFindResDlg : public QDialog
{
    Q_OBJECT
public:
    BearingFindResDlg(const std::vector<BearingRec>& found, QWidget* parent);
    int GetChosen() const { return m_chosen; }
    QListWidget* List() const { return m_list; }

private:
    void Choose();

    QListWidget* m_list;
    int m_chosen = -1;
};

// The bearings of one library file, from which the user picks some.
class BearingImportDlg : public QDialog
{
    Q_OBJECT
public:
    // prompts: null for message boxes.
    BearingImportDlg(const QString& path, const QString& caption, QWidget* parent, IBearingPrompts* prompts = nullptr);
    ~BearingImportDlg() override;
    std::vector<BearingRec> GetChosen() const { return m_rules.Chosen(); }

    QTableView* List() const { return m_list; }
    QLineEdit* FindBox() const { return m_find; }
    QLabel* Info() const { return m_info; }
    void AddSelected();
    void RunFind();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> SelectedLines() const;
    void Refresh();

    std::unique_ptr<BearingWidgetPrompts> m_ownPrompts;
    IBearingPrompts* m_prompts;
    BearingImportRules m_rules;
    BearingListModel* m_model;
    QTableView* m_list;
    QLabel* m_info;
    QLineEdit* m_find;
    QPushButton* m_add;
};

// The user's bearing library: list, find, the value boxes and "Save as",
// delete and the imports. Closing in any way writes the library file.
class BearingUserDlg : public QDialog
{
    Q_OBJECT
public:
    // path: the library file (GetBearingLibraryPath when empty).
    explicit BearingUserDlg(QWidget* parent, IBearingPrompts* prompts = nullptr, const QString& path = QString());
    ~BearingUserDlg() override;

    void done(int result) override;

    BearingUserRules& Rules() { return m_rules; }
    QTableView* List() const { return m_list; }
    QLineEdit* FindBox() const { return m_find; }
    QLineEdit* ValueBox(int i) const { return m_boxes[std::size_t(i)]; }
    QLabel* Computed(int i) const { return m_computed[std::size_t(i)]; }
    QLabel* Counter() const { return m_counter; }
    QRadioButton* SizesRadio() const { return m_sizes; }
    QRadioButton* CoefRadio() const { return m_coef; }
    void SelectLine(int line);
    void SaveAs();
    void DeleteSelected();
    void RunFind();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<int> SelectedLines() const;
    BearingBoxes ReadBoxTexts() const;
    void ApplyMode();
    void RefreshBoxes();
    void RefreshComputed();
    void FactorBoxLeft();
    void Refill(int select);

    std::unique_ptr<BearingWidgetPrompts> m_ownPrompts;
    IBearingPrompts* m_prompts;
    QString m_path;
    BearingUserRules m_rules;
    BearingListModel* m_model;
    QTableView* m_list;
    QLineEdit* m_find;
    QRadioButton* m_sizes;
    QRadioButton* m_coef;
    std::array<QLineEdit*, 8> m_boxes{};
    std::array<QLabel*, 4> m_computed{};
    QLabel* m_counter;
    QPushButton* m_saveAs;
    QPushButton* m_delete;
    bool m_closing = false;
};
