#pragma once

#include <QString>

#include <cstdint>

// The row condition of the blob copies: a comparison of one id column with a
// number, "ID=5". It is built only from an identifier and an integer, never from
// free text, so it cannot change what a statement does.
class SqlRowCondition
{
public:
    // Invalid (selects nothing) until made from a column and an id.
    SqlRowCondition() = default;
    // column must be a plain identifier (letters, digits, '_', not starting with a digit).
    SqlRowCondition(const QString& column, std::int64_t id);

    // Reads the "<column>=<integer>" form the callers write ("ID=%d"); blanks
    // around the parts are allowed. Anything else gives an invalid condition.
    static SqlRowCondition FromText(const QString& text);

    bool IsValid() const { return m_valid; }
    const QString& Column() const { return m_column; }
    std::int64_t Id() const { return m_id; }
    // "ID=5" with the column quoted as an identifier; empty when invalid.
    QString ToSql() const;

    static bool IsPlainIdentifier(const QString& name);

private:
    QString m_column;
    std::int64_t m_id = 0;
    bool m_valid = false;
};
