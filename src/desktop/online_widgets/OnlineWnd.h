#pragma once

#include <QWidget>

class I_Db;

// The online view of a database window. The database window makes it hidden;
// showing it and its contents belong to the online commands.
class COnlineWnd : public QWidget
{
    Q_OBJECT
public:
    explicit COnlineWnd(I_Db* db, QWidget* parent = nullptr);

    I_Db* GetDb() const { return m_db; }

private:
    I_Db* m_db = nullptr; // not owned
};
