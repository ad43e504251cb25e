#pragma once

#include "pages/reports/ReportTimeModel.h"

#include <QDialog>

#include <functional>

class QDateEdit;
class QLineEdit;
class QRadioButton;

// The time span of a basic report: last reading, last N days or between two
// dates. A thin window over ReportTimeModel.
class ReportTimeSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ReportTimeSelectDlg(QWidget* parent = nullptr);
    ReportTimeSelectDlg(const QDate& today, QWidget* parent);

    // After OK: the user's choice.
    const ReportTimeSpan& Span() const { return m_model.Span(); }

    // Shows the clamping message; a message box unless a test replaces it.
    std::function<void(const QString& text)> showMessage;

    QRadioButton* LastRecordButton() const { return m_lastRecord; }
    QRadioButton* LastDaysButton() const { return m_lastDays; }
    QRadioButton* FromToButton() const { return m_fromTo; }
    QLineEdit* DaysEdit() const { return m_days; }
    QDateEdit* FromEdit() const { return m_from; }
    QDateEdit* ToEdit() const { return m_to; }

    void accept() override;

private:
    void Build();
    void LoadControls();
    void UpdateControls();
    int SelectedMode() const;

    ReportTimeModel m_model;
    QRadioButton* m_lastRecord = nullptr;
    QRadioButton* m_lastDays = nullptr;
    QRadioButton* m_fromTo = nullptr;
    QLineEdit* m_days = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};
