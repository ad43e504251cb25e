#pragma once

#include <QDialog>
#include <QString>

class CRoute;
class I_Db;
class QLabel;
class QLineEdit;

// What the route name dialog shows, without a window: caption and label for
// a new route or a rename.
struct RouteNameTexts
{
    QString caption;
    QString label;
    QString ok;
    QString cancel;
};
RouteNameTexts GetRouteNameTexts(bool newRoute);

// Why a name cannot be taken, for the callers that reopen the dialog: 0 it can,
// 1 blank (only white space), 2 another route of db has it (exact, with case).
// self: the route being renamed, whose own name does not count (null for new).
int CheckRouteName(const QString& name, const I_Db* db, const CRoute* self);

// Names a new route or renames one. The dialog itself takes any text; its
// callers check it with CheckRouteName and reopen it.
class CRouteName : public QDialog
{
    Q_OBJECT
public:
    CRouteName(QWidget* parent, bool newRoute);

    // Shown at opening (all of it selected); after OK the text the user gave.
    QString Name;

    QLineEdit* Edit() const { return m_edit; }
    QLabel* Label() const { return m_label; }

    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
};
