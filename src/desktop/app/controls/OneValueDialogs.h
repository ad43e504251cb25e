#pragma once

#include "app/controls/OneValueRules.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

// How the dialogs show their refusals (a message box; tests record them instead).
using DialogMessageHook = std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                             const QString& text)>;
void SetDialogMessageHook(DialogMessageHook hook);
// Shows a message box owned by parent (or hands it to the hook).
void ShowDialogMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

// Asks for a name: OK only while the text is not empty.
class OneParamDlg : public QDialog
{
    Q_OBJECT
public:
    OneParamDlg(const QString& caption, const QString& label, const QString& text, QWidget* parent = nullptr);
    QString GetValue() const { return m_value; }
    QLineEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const;
    void accept() override;

private:
    QLineEdit* m_edit;
    QDialogButtonBox* m_buttons;
    QString m_value;
};

// A choice from a list of texts (the list must outlive the dialog); the first entry
// is selected at opening.
class OneParamComboDlg : public QDialog
{
    Q_OBJECT
public:
    OneParamComboDlg(const QString& caption, const QString& label, const QStringList* list, QWidget* parent = nullptr);
    QString value;
    QComboBox* Combo() const { return m_combo; }
    void accept() override;

private:
    QComboBox* m_combo;
};

// A choice of (text, number) pairs, preselected by number.
class OneParamComboStrIntDlg : public QDialog
{
    Q_OBJECT
public:
    OneParamComboStrIntDlg(const QString& caption, const QString& label,
                           const std::vector<std::pair<QString, int>>* pairs, int preselected,
                           QWidget* parent = nullptr);
    QString text;
    // With an empty list the preselected number stays.
    int value;
    QComboBox* Combo() const { return m_combo; }
    void accept() override;

private:
    QComboBox* m_combo;
};

// A number or one of the proposals.
class OneParamEditComboDlg : public QDialog
{
    Q_OBJECT
public:
    OneParamEditComboDlg(const QString& caption, const QString& label, const QStringList& proposals,
                         const QString& text, QWidget* parent = nullptr);
    QString value;
    bool numericCheck = true;
    double minimum = 0.0;
    double maximum = 1.7976931348623157e308;
    QComboBox* Combo() const { return m_combo; }
    void accept() override;

private:
    QComboBox* m_combo;
    QStringList m_proposals;
};

// A date and a time of day.
class OneParamDateTime : public QDialog
{
    Q_OBJECT
public:
    OneParamDateTime(const QString& caption, QWidget* parent, TimeValue value);
    TimeValue value;
    QTimeEdit* TimeEdit() const { return m_time; }
    QCalendarWidget* Calendar() const { return m_calendar; }
    void accept() override;

private:
    QTimeEdit* m_time;
    QCalendarWidget* m_calendar;
};

// An interval of whole days; either end may be open.
class DateIntervalDlg : public QDialog
{
    Q_OBJECT
public:
    DateIntervalDlg(const QString& caption, QWidget* parent, double from, double to);
    double from;
    double to;
    QCheckBox* FromBox() const { return m_fromBox; }
    QCheckBox* ToBox() const { return m_toBox; }
    QDateEdit* FromDate() const { return m_fromDate; }
    QDateEdit* ToDate() const { return m_toDate; }
    void accept() override;

private:
    QCheckBox* m_fromBox;
    QCheckBox* m_toBox;
    QDateEdit* m_fromDate;
    QDateEdit* m_toDate;
};

// A text of limited length.
class CEditInput : public QDialog
{
    Q_OBJECT
public:
    CEditInput(QWidget* parent, const QString& caption, int maximumLength, const QString& text = QString());
    QString value;
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    QLineEdit* m_edit;
    int m_maximum;
};

// Runs CEditInput; true and text replaced on OK, else text unchanged.
bool AskForString(const QString& caption, int maximumLength, QWidget* parent, QString& text);

// A message with a check box that turns it off; the state is stored on OK only.
class MessageWithCheck : public QDialog
{
    Q_OBJECT
public:
    MessageWithCheck(const QString& caption, const QString& message, const QString& checkText, bool* ticked,
                     QWidget* parent = nullptr);
    QCheckBox* Box() const { return m_box; }
    void accept() override;

private:
    QCheckBox* m_box;
    bool* m_ticked;
};

// Shows a longer text, wrapped, read only as far as the caller is concerned.
class CTextViewerDlg : public QDialog
{
    Q_OBJECT
public:
    CTextViewerDlg(const QString* text, const QString& caption, QWidget* parent = nullptr);
    QPlainTextEdit* Viewer() const { return m_view; }

private:
    QPlainTextEdit* m_view;
};
