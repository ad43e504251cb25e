#include "route_collector_widgets/RouteName.h"

#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/StrRouteName.h"
#include "settings/StrCommon.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RouteNameTexts GetRouteNameTexts(bool newRoute)
{
    RouteNameTexts texts;
    texts.caption = newRoute ? g_strRouteName.NewRouteCreation : g_strRouteName.RenameRoute;
    texts.label = newRoute ? g_strRouteName.NewRouteName : g_strRouteName.RouteName;
    texts.ok = g_strCommon.OK;
    texts.cancel = g_strCommon.Cancel;
    return texts;
}

int CheckRouteName(const QString& name, const I_Db* db, const CRoute* self)
{
    if (name.trimmed().isEmpty())
        return 1;
    if (!db)
        return 0;
    for (const auto& route : db->Routes)
        if (route && route.Get() != self && route->GetName() == name)
            return 2;
    return 0;
}

CRouteName::CRouteName(QWidget* parent, bool newRoute) : QDialog(parent)
{
    const RouteNameTexts texts = GetRouteNameTexts(newRoute);
    setWindowTitle(texts.caption);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(texts.label, this);
    m_edit = new QLineEdit(this);
    m_label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(texts.ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(texts.cancel);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRouteName::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRouteName::reject);
    setMinimumWidth(320);
}

void CRouteName::showEvent(QShowEvent* event)
{
    m_edit->setText(Name);
    m_edit->selectAll();
    m_edit->setFocus();
    QDialog::showEvent(event);
}

void CRouteName::accept()
{
    Name = m_edit->text();
    QDialog::accept();
}
