/*
 * Parses text such as "ID=5" into a column name and a 64-bit number and writes it back as SQL;
 * FromText checks the number, the constructor the name, and ToSql relies on that verdict.
 */
#include "db/SqlRowCondition.h"

SqlRowCondition::SqlRowCondition(const QString& column, std::int64_t id)
    : m_column(column), m_id(id), m_valid(IsPlainIdentifier(column))
{
}

SqlRowCondition SqlRowCondition::FromText(const QString& text)
{
    // Splits at the first '=': "A=B=1" leaves "B=1" as the number, which the digit check refuses.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    const QString column = text.left(eq).trimmed();
    const QString number = text.mid(eq + 1).trimmed();
    if (number.isEmpty())
        return {};
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && number.size() > 1;
        if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return {};
    }
    bool ok = false;
    // Digits alone can still exceed 64 bits; ok is then false.
    const qlonglong id = number.toLongLong(&ok);
    if (!ok)
        return {};
    return SqlRowCondition(column, id);
}

QString SqlRowCondition::ToSql() const
{
    if (!m_valid)
        return {};
    // The name needs no escaping here: a valid one cannot contain a quote.
    return QLatin1Char('"') + m_column + QStringLiteral("\"=") + QString::number(m_id);
}

bool SqlRowCondition::IsPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}
