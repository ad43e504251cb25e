/*
 * Lists a connected server's database names in two queries: a count that sizes the row buffer,
 * then the names themselves.
 */
#include "db_admin/ODBCEnum.h"

bool ODBCEnum::ReadDatabaseNames(std::vector<QString>& names)
{
    names.clear();
    std::int32_t count = 0;
    if (SelectRow(QStringLiteral("SELECT COUNT(*) FROM sys.Databases;"),
                  {{&count, sizeof count, BindType::Integer}}) != 1)
        return false;
    // No databases is a success with an empty list; a negative count would turn huge in the size_t
    // cast.
    if (count <= 0)
        return true;
    std::vector<QString> rows(static_cast<size_t>(count));
    const int read = SelectAll(QStringLiteral("SELECT name FROM sys.Databases;"), count, nullptr, QString(),
                               {{rows.data(), sizeof(QString), BindType::Text}}, 0.0, 100.0);
    // Fewer rows than counted still count as read.
    for (int i = 0; i < read && i < count; ++i)
        names.push_back(rows[size_t(i)]);
    return true;
}
