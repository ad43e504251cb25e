/*
 * Edits the values of one unit in a small form, for a new unit or an existing one. Build fills the
 * widgets from m_values, Collect reads them back, and accept stores the result in m_values, where
 * the caller fetches it after the dialog has closed. An event filter on the three edits gives
 * Enter its own meaning, moving on from the network id or closing the dialog when the rules allow
 * it.
 */
#include "online_widgets/OnlineInstrEditDlg.h"

#include "settings/StrCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// m_values keeps its default values here, and Build shows those; the list is used when OK checks
// the entry.
OnlineInstrEditDlg::OnlineInstrEditDlg(QWidget* parent, const QString& caption, const OnlineUnitList* list)
    : QDialog(parent), m_addMode(true), m_list(list)
{
    Build(caption);
}

OnlineInstrEditDlg::OnlineInstrEditDlg(QWidget* parent, const QString& caption, const UnitEditValues& values)
    : QDialog(parent), m_values(values), m_addMode(false)
{
    Build(caption);
}

void OnlineInstrEditDlg::Build(const QString& caption)
{
    setWindowTitle(caption);
    m_netId = new QLineEdit(m_values.netId, this);
    m_name = new QLineEdit(m_values.name, this);
    m_comment = new QLineEdit(m_values.comment, this);
    m_enable = new QCheckBox(g_strCommon.Enable, this);
    m_enable->setChecked(m_values.enable != 0);
    auto* form = new QFormLayout;
    form->addRow(g_strCommon.NetworkId + u':', m_netId);
    form->addRow(g_strCommon.Name + u':', m_name);
    form->addRow(g_strCommon.Comment + u':', m_comment);
    form->addRow(QString(), m_enable);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter belongs to the edits: no button takes it by default.
    for (QAbstractButton* button : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    for (QLineEdit* edit : {m_netId, m_name, m_comment})
        edit->installEventFilter(this);
    m_netId->setFocus();
    m_netId->selectAll();
    resize(420, sizeHint().height());
}

UnitEditValues OnlineInstrEditDlg::Collect() const
{
    // Starting from m_values carries over the values that have no widget in this form.
    UnitEditValues values = m_values;
    values.netId = m_netId->text();
    values.name = m_name->text();
    values.comment = m_comment->text();
    values.enable = m_enable->isChecked() ? 1 : 0;
    return values;
}

// Handles Enter from both the main keys and the keypad; other events go on to the base class.
bool OnlineInstrEditDlg::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(object, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(object, event);
    if (object == m_netId) {
        QString netId, name;
        // When the typed text is a serial the rules can expand, both the id and the name are
        // replaced; otherwise they stay as typed.
        if (OnlineInstrEditRules::ExpandSerial(g_strCommon.K2316, m_netId->text(), netId, name)) {
            m_netId->setText(netId);
            m_name->setText(name);
        }
        // An empty id keeps the focus where it is.
        if (!m_netId->text().isEmpty()) {
            m_name->setFocus();
            m_name->selectAll();
        }
        return true;
    }
    if (OnlineInstrEditRules::EnterCloses(Collect()))
        accept();
    // Enter is consumed even when the dialog stays open, so it does not reach the dialog's own key
    // handling.
    return true;
}

void OnlineInstrEditDlg::accept()
{
    const UnitEditValues values = Collect();
    if (m_addMode) {
        int field = 0;
        // A valid entry also clears the refusal left by an earlier attempt.
        m_refusal = OnlineInstrEditRules::ValidateAdd(values, m_list, field);
        if (!m_refusal.isEmpty()) {
            if (!m_quiet)
                QMessageBox::critical(this, g_strCommon.Error, m_refusal);
            // Field 0 is the network id; another number leads to the name.
            QLineEdit* edit = field == 0 ? m_netId : m_name;
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // Reached only with accepted values, so after a refusal or Cancel Values() still gives the
    // initial ones.
    m_values = values;
    QDialog::accept();
}
