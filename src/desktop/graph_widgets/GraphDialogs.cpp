/*
 * Builds the graph dialogs for labels, units, bands and zoom over models that hold the values and
 * the rules. Each constructor fills its widgets from the model, and each accept copies the widgets
 * back before the dialog closes. The band and zoom dialogs let their model check the input first
 * and stay open when it is refused. The zoom dialog works on a model owned by the caller, while
 * the others keep their own, which the caller reads after OK.
 */
#include "graph_widgets/GraphDialogs.h"

#include "common/TimeValue.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The accept connection goes through a virtual method, so OK runs the override of the dialog
// passed in and its values are stored before it closes.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(g_strCommon.OK);
    buttons->button(QDialogButtonBox::Cancel)->setText(g_strCommon.Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// With show false nothing appears; callers keep the text in m_lastMessage beforehand, so it can
// still be read.
void Warn(QWidget* parent, const QString& text, bool show)
{
    if (show)
        QMessageBox::warning(parent, g_strCommon.Warning, text);
}

// Time values shown by the date-time pickers (local wall-clock).
QDateTime ToDateTime(double timeValue)
{
    // A time value counts milliseconds from the start of the year 2000: 86400000 gives 2 January
    // 2000, 00:00. The cast drops any fraction of a millisecond.
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    return epoch.addMSecs(static_cast<qint64>(timeValue));
}

double FromDateTime(const QDateTime& dt)
{
    // The start must equal the one in ToDateTime, or a value would shift each time the zoom dialog
    // shows and stores it.
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    return static_cast<double>(epoch.msecsTo(dt));
}

} // namespace

CEnterSendEdit::CEnterSendEdit(QDialog* dialog) : QPlainTextEdit(dialog), m_dialog(dialog) {}

void CEnterSendEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Enter has to be tested before plain Enter, since the second test ignores the modifiers
    // and would close the dialog.
    if (enter && (event->modifiers() & Qt::ControlModifier))
    {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (enter)
    {
        // Being virtual, this runs the owning dialog's own accept, just as its OK button does. The
        // key is not passed on, so no line break gets into the text.
        m_dialog->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

CLabelAddOrEditDlg::CLabelAddOrEditDlg(const CLabelDlgModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(m_model.caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(g_strCommon.Text + QLatin1Char(':'), this));
    m_edit = new CEnterSendEdit(this);
    QString shown = m_model.text;
    // The edit works with single LF breaks, so the stored CR LF pairs are reduced here and
    // restored in accept.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_edit->setPlainText(shown);
    layout->addWidget(m_edit);
    layout->addWidget(new QLabel(g_strLabel.LineBreakHlp, this));
    m_link = new QCheckBox(g_strLabel.LinkToVal, this);
    m_link->setChecked(m_model.linkToValue != 0);
    layout->addWidget(m_link);
    layout->addWidget(OkCancel(this));
    m_edit->setFocus();
}

void CLabelAddOrEditDlg::accept()
{
    QString text = m_edit->toPlainText();
    // toPlainText separates lines with LF alone, so each break becomes exactly one CR LF: "a\nb"
    // turns into "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_model.text = text;
    m_model.linkToValue = m_link->isChecked() ? 1 : 0;
    QDialog::accept();
}

CChangeUnitDlg::CChangeUnitDlg(const std::vector<UnitDesc>& offered, const UnitDesc& defaultUnit,
                               const UnitDesc& display, QWidget* parent)
    : QDialog(parent), m_model(offered, defaultUnit, display)
{
    setWindowTitle(g_strCommon.ChangeUnitY);
    auto* layout = new QFormLayout(this);
    m_combo = new QComboBox(this);
    // Items go in with the model's order unchanged, because GetSelection and ResultFor both speak
    // of positions in that list.
    for (const auto& item : m_model.GetItems())
        m_combo->addItem(item.text, item.data);
    m_combo->setCurrentIndex(m_model.GetSelection());
    layout->addRow(g_strCommon.UnitY + QLatin1Char(':'), m_combo);
    layout->addRow(OkCancel(this));
}

void CChangeUnitDlg::accept()
{
    // The result is set only here, so after Cancel GetResult still returns a default-constructed
    // unit.
    m_result = m_model.ResultFor(m_combo->currentIndex());
    QDialog::accept();
}

CBandAddEdit::CBandAddEdit(const QString& name, int unitCode, int detectorCode, double lower, double upper,
                           bool edit, QWidget* parent)
    : QDialog(parent), m_model(name, unitCode, detectorCode, lower, upper, edit)
{
    setWindowTitle(m_model.caption);
    auto* layout = new QFormLayout(this);
    m_name = new QLineEdit(m_model.nameText, this);
    m_from = new QLineEdit(m_model.fromText, this);
    m_to = new QLineEdit(m_model.toText, this);
    m_unit = new QComboBox(this);
    // The unit and detector choices travel as list positions in both directions, so each combo
    // must keep the order of its model list.
    for (const auto& item : CBandDlgModel::UnitItems())
        m_unit->addItem(item.text, item.data);
    m_unit->setCurrentIndex(m_model.unitItem);
    m_detector = new QComboBox(this);
    for (const auto& item : CBandDlgModel::DetectorItems())
        m_detector->addItem(item.text, item.data);
    m_detector->setCurrentIndex(m_model.detectorItem);
    layout->addRow(g_strCommon.Name, m_name);
    layout->addRow(g_strCommon.From, m_from);
    layout->addRow(g_strCommon.To, m_to);
    layout->addRow(g_strCommon.Unit, m_unit);
    layout->addRow(g_strCommon.DetectType, m_detector);
    layout->addRow(OkCancel(this));
    m_name->setFocus();
    m_name->selectAll();
}

void CBandAddEdit::accept()
{
    // The raw texts are stored even if they are refused below; parsing and checking are left to
    // the model's Accept.
    m_model.nameText = m_name->text();
    m_model.fromText = m_from->text();
    m_model.toText = m_to->text();
    m_model.unitItem = m_unit->currentIndex();
    m_model.detectorItem = m_detector->currentIndex();
    m_lastMessage = m_model.Accept();
    // An empty message means the values were accepted. Otherwise the dialog stays open with the
    // user's input untouched, ready to be corrected.
    if (!m_lastMessage.isEmpty())
    {
        Warn(this, m_lastMessage, showMessages);
        return;
    }
    QDialog::accept();
}

CZoomDlg::CZoomDlg(CZoomDlgModel* model, QWidget* parent) : QDialog(parent), m_model(model)
{
    // The model is told that it is shown before any page is read.
    m_model->SetShown();
    setWindowTitle(g_strCommon.Zoom);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < m_model->GetPageCount(); ++i)
    {
        IZoomPage* page = m_model->GetPage(i);
        auto* grid = new QGridLayout();
        PageWidgets w;
        grid->addWidget(new QLabel(page->GetName(), this), 0, 0);
        w.autoBox = new QCheckBox(g_strCommon.Auto, this);
        w.autoBox->setChecked(page->IsAuto());
        grid->addWidget(w.autoBox, 0, 1);
        grid->addWidget(new QLabel(g_strCommon.From + QLatin1Char(':'), this), 1, 0);
        grid->addWidget(new QLabel(g_strCommon.To + QLatin1Char(':'), this), 2, 0);
        // The page's type decides which pair of editors exists; the other pair stays null. Store
        // and Show repeat the same test before they touch an editor.
        if (auto* numeric = dynamic_cast<CZoomScaleNumeric*>(page))
        {
            w.from = new QLineEdit(this);
            w.to = new QLineEdit(this);
            grid->addWidget(w.from, 1, 1);
            grid->addWidget(w.to, 2, 1);
            grid->addWidget(new QLabel(numeric->GetUnit(), this), 1, 2);
        }
        else
        {
            w.fromTime = new QDateTimeEdit(this);
            w.toTime = new QDateTimeEdit(this);
            grid->addWidget(w.fromTime, 1, 1);
            grid->addWidget(w.toTime, 2, 1);
        }
        layout->addLayout(grid);
        // The widgets must be in m_pages before Show(i), which looks them up by index.
        m_pages.push_back(w);
        Show(i);
        // Connected after the box got its first state, so building the page does not trigger a
        // store. The index is captured by value because the loop variable is gone when the box is
        // toggled.
        connect(w.autoBox, &QCheckBox::toggled, this, [this, i](bool on) {
            // The order matters: what the user typed is saved first, then the mode changes, then
            // the editors are filled again from the page. Without the store, Show would overwrite
            // the typed values with older ones.
            Store(i);
            m_model->GetPage(i)->SetAuto(on);
            Show(i);
        });
    }
    layout->addWidget(OkCancel(this));
}

void CZoomDlg::Store(int i)
{
    IZoomPage* page = m_model->GetPage(i);
    const PageWidgets& w = m_pages[i];
    if (auto* numeric = dynamic_cast<CZoomScaleNumeric*>(page))
    {
        numeric->fromText = w.from->text();
        numeric->toText = w.to->text();
    }
    else if (auto* time = dynamic_cast<CZoomScaleTime*>(page))
    {
        time->fromValue = FromDateTime(w.fromTime->dateTime());
        time->toValue = FromDateTime(w.toTime->dateTime());
    }
}

void CZoomDlg::Show(int i)
{
    IZoomPage* page = m_model->GetPage(i);
    const PageWidgets& w = m_pages[i];
    // The limits can be edited only while the page is not automatic, but they are displayed either
    // way.
    const bool enabled = !page->IsAuto();
    if (auto* numeric = dynamic_cast<CZoomScaleNumeric*>(page))
    {
        w.from->setText(numeric->fromText);
        w.to->setText(numeric->toText);
        w.from->setEnabled(enabled);
        w.to->setEnabled(enabled);
    }
    else if (auto* time = dynamic_cast<CZoomScaleTime*>(page))
    {
        w.fromTime->setDateTime(ToDateTime(time->fromValue));
        w.toTime->setDateTime(ToDateTime(time->toValue));
        w.fromTime->setEnabled(enabled);
        w.toTime->setEnabled(enabled);
    }
}

void CZoomDlg::accept()
{
    // All pages are stored before the model judges them, so Ok sees the current input of each
    // axis.
    for (int i = 0; i < m_model->GetPageCount(); ++i)
        Store(i);
    QString message;
    switch (m_model->Ok(&message))
    {
    case CZoomDlgModel::Result::Accepted:
        QDialog::accept();
        break;
    case CZoomDlgModel::Result::Invalid:
        m_lastMessage = message;
        Warn(this, message, showMessages);
        break;
    // The model can also end the dialog without a change; the caller then gets the same result as
    // from the Cancel button.
    case CZoomDlgModel::Result::Cancelled:
        reject();
        break;
    }
}
