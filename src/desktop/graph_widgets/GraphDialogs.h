#pragma once

#include "graph/GraphDialogModels.h"
#include "graph/ZoomModel.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// A multi-line edit in which Enter presses the dialog's OK and Ctrl+Enter starts a
// new line.
class CEnterSendEdit : public QPlainTextEdit
{
public:
    explicit CEnterSendEdit(QDialog* dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDialog* m_dialog;
};

class CLabelAddOrEditDlg : public QDialog
{
public:
    explicit CLabelAddOrEditDlg(const CLabelDlgModel& model, QWidget* parent = nullptr);
    // After OK: the text with CR LF line breaks, and the link flag.
    const QString& GetText() const { return m_model.text; }
    int GetLinkToValue() const { return m_model.linkToValue; }
    CEnterSendEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    CLabelDlgModel m_model;
    CEnterSendEdit* m_edit;
    QCheckBox* m_link;
};

class CChangeUnitDlg : public QDialog
{
public:
    CChangeUnitDlg(const std::vector<UnitDesc>& offered, const UnitDesc& defaultUnit, const UnitDesc& display,
                   QWidget* parent = nullptr);
    // After OK; the empty unit means the default display unit.
    const UnitDesc& GetResult() const { return m_result; }
    QComboBox* Combo() const { return m_combo; }
    void accept() override;

private:
    CUnitDlgModel m_model;
    QComboBox* m_combo;
    UnitDesc m_result;
};

class CBandAddEdit : public QDialog
{
public:
    CBandAddEdit(const QString& name, int unitCode, int detectorCode, double lower, double upper, bool edit,
                 QWidget* parent = nullptr);
    const CBandDlgModel& GetModel() const { return m_model; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* FromEdit() const { return m_from; }
    QLineEdit* ToEdit() const { return m_to; }
    // The refusal shown last (tests read it; the user sees a message box).
    const QString& GetLastMessage() const { return m_lastMessage; }
    void accept() override;
    // Message boxes are modal loops; tests switch them off.
    bool showMessages = true;

private:
    CBandDlgModel m_model;
    QLineEdit* m_name;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QComboBox* m_unit;
    QComboBox* m_detector;
    QString m_lastMessage;
};

// One page per axis over the widget-free zoom model.
class CZoomDlg : public QDialog
{
public:
    explicit CZoomDlg(CZoomDlgModel* model, QWidget* parent = nullptr);
    const QString& GetLastMessage() const { return m_lastMessage; }
    void accept() override;
    bool showMessages = true;

private:
    struct PageWidgets
    {
        QCheckBox* autoBox = nullptr;
        QLineEdit* from = nullptr;
        QLineEdit* to = nullptr;
        QDateTimeEdit* fromTime = nullptr;
        QDateTimeEdit* toTime = nullptr;
    };
    void Store(int i);
    void Show(int i);

    CZoomDlgModel* m_model;
    std::vector<PageWidgets> m_pages;
    QString m_lastMessage;
};
