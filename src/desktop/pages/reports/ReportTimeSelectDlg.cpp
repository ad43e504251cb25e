/*
 * Shows the time-span choice as three radio buttons with a days field and two date pickers, and
 * leaves the rules to the model. Construction builds the widgets and then fills them from the
 * model; each later change of radio button recomputes which fields are enabled. The span in the
 * model changes only on OK, so Cancel leaves it as it was.
 */
#include "pages/reports/ReportTimeSelectDlg.h"

#include "pages/reports/ReportTexts.h"
#include "platform/Locale.h"
#include "settings/StrCommon.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ReportTimeSelectDlg::ReportTimeSelectDlg(QWidget* parent) : ReportTimeSelectDlg(QDate::currentDate(), parent) {}

ReportTimeSelectDlg::ReportTimeSelectDlg(const QDate& today, QWidget* parent) : QDialog(parent), m_model(today)
{
    // Build must come first: the widget pointers are null until it has run, and LoadControls uses
    // them.
    Build();
    LoadControls();
}

void ReportTimeSelectDlg::Build()
{
    setWindowTitle(g_strTimeSelectDlg.Title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout;
    m_lastRecord = new QRadioButton(g_strTimeSelectDlg.LastRecord, this);
    m_lastDays = new QRadioButton(g_strTimeSelectDlg.LastDays, this);
    m_fromTo = new QRadioButton(g_strTimeSelectDlg.FromTo, this);
    for (QRadioButton* button : {m_lastRecord, m_lastDays, m_fromTo})
        button->setLayoutDirection(Qt::RightToLeft); // text left of the button
    // The group makes the three buttons one exclusive choice, which lets SelectedMode test them
    // one after the other.
    auto* group = new QButtonGroup(this);
    group->addButton(m_lastRecord);
    group->addButton(m_lastDays);
    group->addButton(m_fromTo);
    m_days = new QLineEdit(this);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        // The user's numeric date pattern; its letters d, M and y read the same in Qt.
        edit->setDisplayFormat(platform::CurrentLocale().shortDatePattern);
    }
    auto* fromLabel = new QLabel(g_strTimeSelectDlg.From + QLatin1Char(':'), this);
    auto* toLabel = new QLabel(g_strTimeSelectDlg.To + QLatin1Char(':'), this);
    fromLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_lastRecord, 0, 0);
    grid->addWidget(m_lastDays, 1, 0);
    grid->addWidget(m_days, 1, 1, 1, 2);
    grid->addWidget(m_fromTo, 2, 0);
    grid->addWidget(fromLabel, 2, 1);
    grid->addWidget(m_from, 2, 2);
    grid->addWidget(toLabel, 3, 1);
    grid->addWidget(m_to, 3, 2);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // The button box ends in the accept override below, so OK stores the controls before the
    // dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportTimeSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportTimeSelectDlg::reject);
    // Changing the choice toggles two buttons, so this runs twice; UpdateControls works from the
    // current state alone and can be repeated freely.
    for (QRadioButton* button : {m_lastRecord, m_lastDays, m_fromTo})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void ReportTimeSelectDlg::LoadControls()
{
    const ReportTimeModel::Controls controls = m_model.LoadControls();
    m_from->setDate(controls.fromDate);
    m_to->setDate(controls.toDate);
    m_days->setText(controls.daysText);
    (controls.mode == FromTo ? m_fromTo : controls.mode == LastDays ? m_lastDays : m_lastRecord)->setChecked(true);
    // The toggled signal comes only on a change; this call sets the enabled state even if the
    // button was already checked.
    UpdateControls();
}

int ReportTimeSelectDlg::SelectedMode() const
{
    if (m_fromTo->isChecked())
        return FromTo;
    if (m_lastDays->isChecked())
        return LastDays;
    // Also the answer when no button is checked.
    return LastRecord;
}

void ReportTimeSelectDlg::UpdateControls()
{
    const int mode = SelectedMode();
    m_from->setEnabled(ReportTimeModel::PickersEnabled(mode));
    m_to->setEnabled(ReportTimeModel::PickersEnabled(mode));
    m_days->setEnabled(ReportTimeModel::DaysEnabled(mode));
}

void ReportTimeSelectDlg::accept()
{
    // Disabled fields are read as well, so dates picked earlier are stored even when another mode
    // is chosen.
    ReportTimeModel::Controls controls;
    controls.mode = SelectedMode();
    controls.fromDate = m_from->date();
    controls.toDate = m_to->date();
    controls.daysText = m_days->text();
    QString message;
    m_model.ReadControls(controls, message);
    // The message informs but does not stop the OK: with 45 days entered the user is told of 31,
    // and the dialog then closes with 31 in the span.
    if (!message.isEmpty()) {
        if (showMessage)
            showMessage(message);
        else
            QMessageBox::information(this, g_strCommon.Title, message, QMessageBox::Ok);
    }
    // Closing comes last, so Span() already holds the choice when the caller sees the dialog
    // accepted.
    QDialog::accept();
}
