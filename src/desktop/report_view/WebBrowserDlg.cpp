#include "report_view/WebBrowserDlg.h"

#include "report_view/SimpleBrowser.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QShortcut>

namespace {

// Dialog units of the resource at the usual 1.5 / 1.625 pixel scale.
constexpr int Dx(int units) { return units * 3 / 2; }
constexpr int Dy(int units) { return units * 13 / 8; }

} // namespace

WebBrowserDlg::WebBrowserDlg(const QString& address, const QString& caption, QWidget* parent, const QString& root)
    : QDialog(parent), m_address(address), m_caption(caption), m_root(root)
{
    setWindowTitle(QStringLiteral("#HTML Writer"));
    setFixedSize(Dx(453), Dy(431));
    if (m_root.isEmpty())
        m_root = QFileInfo(address).absolutePath();
    // The page takes the keys it is typed into and never hands Escape back to
    // the dialog; a shortcut of the dialog's window gets it first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
}

WebBrowserDlg::~WebBrowserDlg()
{
    delete m_browser;
}

void WebBrowserDlg::Open()
{
    setWindowTitle(m_caption);
    if (m_browser)
        return;
    auto* browser = new SimpleBrowser;
    browser->SetRoot(m_root);
    if (!browser->Create(rect(), this)) {
        // The dialog stays empty; the program goes on.
        delete browser;
        QMessageBox::warning(this, m_caption, QStringLiteral("The HTML view could not be started."));
        return;
    }
    m_browser = browser;
    m_browser->Navigate(m_address);
}

void WebBrowserDlg::showEvent(QShowEvent* event)
{
    Open();
    QDialog::showEvent(event);
}
