#pragma once

#include "online/OnlineUnitsController.h"

#include <QDialog>

class OnlineUnitList;
class QCheckBox;
class QLineEdit;

// Edits one unit's network id, name, comment and enable flag. The rules are
// OnlineInstrEditRules'; in add mode OK checks the values against the list.
class OnlineInstrEditDlg : public QDialog
{
    Q_OBJECT
public:
    // Add mode: empty fields, type 1, enabled.
    OnlineInstrEditDlg(QWidget* parent, const QString& caption, const OnlineUnitList* list);
    // Edit mode with the unit's values.
    OnlineInstrEditDlg(QWidget* parent, const QString& caption, const UnitEditValues& values);

    const UnitEditValues& Values() const { return m_values; }
    QLineEdit* NetIdEdit() const { return m_netId; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* CommentEdit() const { return m_comment; }
    // The message the last refused OK showed (empty when none).
    const QString& LastRefusal() const { return m_refusal; }
    // Tests answer boxes themselves.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    void accept() override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Build(const QString& caption);
    UnitEditValues Collect() const;

    UnitEditValues m_values;
    bool m_addMode;
    const OnlineUnitList* m_list = nullptr;
    QLineEdit* m_netId = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_comment = nullptr;
    QCheckBox* m_enable = nullptr;
    QString m_refusal;
    bool m_quiet = false;
};
