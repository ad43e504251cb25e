/*
 * Builds small modal dialogs that ask for one value or show one message, and leaves the deciding
 * to OneValueRules. Each constructor fills the widgets from its arguments, and the overridden
 * accept() copies the widgets' state into the result before it calls QDialog::accept(). Results
 * are therefore meaningful only after exec() returned Accepted; Cancel bypasses accept(). Refusals
 * go through ShowMessage, which uses the one process-wide hook if it is set and a message box
 * otherwise.
 */
#include "app/controls/OneValueDialogs.h"

#include "settings/StrCommon.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

DialogMessageHook& MessageHook()
{
    // Built on the first call, so the hook can be set or read without depending on the order in
    // which static objects are initialised. It starts empty, which means message boxes.
    static DialogMessageHook hook;
    return hook;
}

void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text);

} // namespace

void ShowDialogMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    ShowMessage(parent, icon, caption, text);
}

namespace {

void ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    // An empty std::function tests false, so setting an empty hook brings the message boxes back.
    // With a hook nothing waits for the user, while box.exec() below returns only when the box is
    // closed.
    if (MessageHook()) {
        MessageHook()(parent, icon, caption, text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// OK and Cancel with the language texts (OK the default button).
QDialogButtonBox* MakeButtons(QDialog* dialog, bool withCancel = true)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(g_strCommon.OK, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    if (withCancel)
        buttons->addButton(g_strCommon.Cancel, QDialogButtonBox::RejectRole);
    // QDialog::accept is virtual, so this connection runs the accept() of the derived dialog,
    // where the value is checked and stored. A dialog that overrides accept() needs no connection
    // of its own.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

void SetDialogMessageHook(DialogMessageHook hook)
{
    MessageHook() = std::move(hook);
}

OneParamDlg::OneParamDlg(const QString& caption, const QString& label, const QString& text, QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(text, this)), m_buttons(MakeButtons(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(m_edit);
    layout->addWidget(m_buttons);
    // textChanged is not emitted for the text given to the line edit's constructor, so the opening
    // state of OK is set here by hand. The connection below keeps it up to date with the same
    // rule.
    OkButton()->setEnabled(OneValueRules::OkEnabled(text));
    connect(m_edit, &QLineEdit::textChanged, this,
            [this](const QString& t) { OkButton()->setEnabled(OneValueRules::OkEnabled(t)); });
    m_edit->selectAll();
    m_edit->setFocus();
}

QPushButton* OneParamDlg::OkButton() const
{
    // Relies on OK being the first button in the box's list; another accept button placed before
    // it would be enabled and disabled in its place. value(0) gives null instead of failing when
    // the list is empty.
    return qobject_cast<QPushButton*>(m_buttons->buttons().value(0));
}

void OneParamDlg::accept()
{
    // Enter must not end the dialog while OK is disabled.
    if (!OkButton()->isEnabled())
        return;
    m_value = m_edit->text();
    QDialog::accept();
}

OneParamComboDlg::OneParamComboDlg(const QString& caption, const QString& label, const QStringList* list,
                                   QWidget* parent)
    : QDialog(parent), m_combo(new QComboBox(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(m_combo);
    layout->addWidget(MakeButtons(this));
    if (list)
        m_combo->addItems(*list);
    // With a null or empty list nothing is selected, and OK then yields an empty value.
    m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
}

void OneParamComboDlg::accept()
{
    value = m_combo->currentText();
    QDialog::accept();
}

OneParamComboStrIntDlg::OneParamComboStrIntDlg(const QString& caption, const QString& label,
                                               const std::vector<std::pair<QString, int>>* pairs, int preselected,
                                               QWidget* parent)
    : QDialog(parent), value(preselected), m_combo(new QComboBox(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(m_combo);
    layout->addWidget(MakeButtons(this));
    if (pairs) {
        // The number is stored as the item's user data, from where accept() reads it back. Entries
        // may thus share a text and still give different numbers.
        for (const auto& [t, n] : *pairs)
            m_combo->addItem(t, n);
        m_combo->setCurrentIndex(OneValueRules::PreselectedIndex(*pairs, preselected));
    }
}

void OneParamComboStrIntDlg::accept()
{
    // Index -1 means that no entry is selected. currentData() would then convert to 0 and
    // overwrite the preselected number.
    if (m_combo->currentIndex() >= 0) {
        value = m_combo->currentData().toInt();
        text = m_combo->currentText();
    }
    QDialog::accept();
}

OneParamEditComboDlg::OneParamEditComboDlg(const QString& caption, const QString& label, const QStringList& proposals,
                                           const QString& text, QWidget* parent)
    : QDialog(parent), m_combo(new QComboBox(this)), m_proposals(proposals)
{
    setWindowTitle(caption);
    m_combo->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text to the drop-down list, even a text
    // that accept() refuses.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(label, this));
    layout->addWidget(m_combo);
    layout->addWidget(MakeButtons(this));
    m_combo->addItems(proposals);
    // Must follow addItems: the first items added to an empty combo box select entry 0 and put its
    // text into the edit field, which would replace the caller's text.
    m_combo->setEditText(text);
}

void OneParamEditComboDlg::accept()
{
    const QString text = m_combo->currentText();
    // numericCheck, minimum and maximum are read only here, so the caller can set them at any time
    // between construction and OK. A refused text keeps the dialog open with the input still in
    // place.
    if (!OneValueRules::AcceptEditComboText(text, m_proposals, numericCheck, minimum, maximum)) {
        ShowMessage(this, QMessageBox::Critical, g_strCommon.Error, g_strCommon.msgInvalidVal);
        return;
    }
    value = text;
    QDialog::accept();
}

OneParamDateTime::OneParamDateTime(const QString& caption, QWidget* parent, TimeValue time)
    : QDialog(parent), value(time), m_time(new QTimeEdit(this)), m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(caption);
    m_time->setDisplayFormat("HH:mm:ss");
    m_calendar->setGridVisible(false);
    m_calendar->setAutoFillBackground(true);
    m_calendar->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_time);
    layout->addWidget(m_calendar);
    layout->addWidget(MakeButtons(this));
    QDate date;
    QTime of;
    // When the value cannot be converted, both widgets keep their own defaults, and value stays as
    // passed until OK replaces it.
    if (OneValueRules::SplitTimeValue(time, date, of)) {
        m_time->setTime(of);
        m_calendar->setSelectedDate(date);
    }
}

void OneParamDateTime::accept()
{
    value = OneValueRules::CombineDateTime(m_calendar->selectedDate(), m_time->time());
    QDialog::accept();
}

DateIntervalDlg::DateIntervalDlg(const QString& caption, QWidget* parent, double fromValue, double toValue)
    : QDialog(parent), from(fromValue), to(toValue)
{
    setWindowTitle(caption);
    m_fromBox = new QCheckBox(g_strCommon.From + ":", this);
    m_toBox = new QCheckBox(g_strCommon.To + ":", this);
    m_fromDate = new QDateEdit(this);
    m_toDate = new QDateEdit(this);
    for (QDateEdit* edit : {m_fromDate, m_toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy-MM-dd");
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_fromBox, 0, 0);
    grid->addWidget(m_fromDate, 0, 1);
    grid->addWidget(m_toBox, 1, 0);
    grid->addWidget(m_toDate, 1, 1);
    grid->addWidget(MakeButtons(this), 2, 0, 1, 2);

    const QDate today = QDate::currentDate();
    QDate day;
    // An end that is open or cannot be converted leaves its box unticked and shows today as a
    // starting point. day is reused for both ends, so it may be read only when the call just
    // before it returned true.
    const bool fromSet = OneValueRules::FirstDayOf(fromValue, day);
    m_fromDate->setDate(fromSet ? day : today);
    m_fromBox->setChecked(fromSet);
    const bool toSet = OneValueRules::LastDayOf(toValue, day);
    m_toDate->setDate(toSet ? day : today);
    m_toBox->setChecked(toSet);
    // The toggled connections are made after the boxes got their state, so the opening state of
    // the date fields has to be set here.
    m_fromDate->setEnabled(fromSet);
    m_toDate->setEnabled(toSet);
    connect(m_fromBox, &QCheckBox::toggled, m_fromDate, &QWidget::setEnabled);
    connect(m_toBox, &QCheckBox::toggled, m_toDate, &QWidget::setEnabled);
}

void DateIntervalDlg::accept()
{
    double f = 0.0;
    double t = 0.0;
    // The ends are built in locals, so from and to keep the last accepted interval while the
    // warning is shown and the dialog stays open. Since the fields hold whole days, a start passed
    // in as 15:00 on 5 March comes back as 0:00 on that day.
    if (!OneValueRules::MakeDateInterval(m_fromBox->isChecked(), m_fromDate->date(), m_toBox->isChecked(),
                                         m_toDate->date(), f, t)) {
        ShowMessage(this, QMessageBox::Warning, g_strCommon.Warning, g_strCommon.msgDtFromMstSmallerTo);
        return;
    }
    from = f;
    to = t;
    QDialog::accept();
}

CEditInput::CEditInput(QWidget* parent, const QString& caption, int maximumLength, const QString& text)
    : QDialog(parent), m_edit(new QLineEdit(this)), m_maximum(maximumLength)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(MakeButtons(this));
    m_edit->setText(text);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& changed) {
        QString cut = changed;
        if (OneValueRules::CutToMaxLength(cut, m_maximum)) {
            // setText emits textChanged again and enters this handler a second time. The text then
            // has exactly m_maximum characters, CutToMaxLength returns false and the recursion
            // ends. With a limit of 5, "abcdefg" becomes "abcde" in one nested round.
            m_edit->setText(cut);
            m_edit->setCursorPosition(static_cast<int>(cut.size()));
        }
    });
    m_edit->selectAll();
    m_edit->setFocus();
}

void CEditInput::accept()
{
    value = m_edit->text();
    QDialog::accept();
}

bool AskForString(const QString& caption, int maximumLength, QWidget* parent, QString& text)
{
    CEditInput dialog(parent, caption, maximumLength, text);
    // The dialog edits its own copy of the text, so Cancel needs no restoring.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.value;
    return true;
}

MessageWithCheck::MessageWithCheck(const QString& caption, const QString& message, const QString& checkText,
                                   bool* ticked, QWidget* parent)
    : QDialog(parent), m_box(new QCheckBox(checkText, this)), m_ticked(ticked)
{
    setWindowTitle(caption);
    auto* text = new QLabel(message, this);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_box);
    layout->addWidget(buttons);
    // ticked may be null: the box then starts unticked and accept() stores nothing. Otherwise the
    // pointer is kept and written on OK, so the bool must live as long as the dialog can be
    // accepted.
    m_box->setChecked(ticked && *ticked);
}

void MessageWithCheck::accept()
{
    if (m_ticked)
        *m_ticked = m_box->isChecked();
    QDialog::accept();
}

CTextViewerDlg::CTextViewerDlg(const QString* text, const QString& caption, QWidget* parent)
    : QDialog(parent), m_view(new QPlainTextEdit(this))
{
    setWindowTitle(caption);
    m_view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text is copied into the viewer and never written back, so whatever happens in the widget
    // does not reach the caller's string. A null pointer shows an empty view.
    if (text)
        m_view->setPlainText(*text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    resize(520, 340);
    m_view->setFocus();
}
