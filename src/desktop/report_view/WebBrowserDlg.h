#pragma once

#include <QDialog>
#include <QString>

class SimpleBrowser;

// Shows a local HTML page (the help) modally. Only files below root, by default
// the page's own folder, can be shown.
class WebBrowserDlg : public QDialog
{
    Q_OBJECT
public:
    WebBrowserDlg(const QString& address, const QString& caption, QWidget* parent = nullptr,
                  const QString& root = QString());
    ~WebBrowserDlg() override;

    SimpleBrowser* Browser() const { return m_browser; }

    // Makes the browser and shows the address (once; exec and show call it).
    void Open();

    // Registers the dialog as the main frame's help viewer.
    static void Register();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SimpleBrowser* m_browser = nullptr;
    QString m_address;
    QString m_caption;
    QString m_root;
};
