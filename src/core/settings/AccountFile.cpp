#include "settings/AccountFile.h"

#include "common/NumberText.h"
#include "settings/UserAccounts.h"

#include <QList>

namespace accountfile {

namespace {

// The program's own key byte.
constexpr char kKey = 0x5A;

bool IsEscapable(QChar c)
{
    switch (c.unicode()) {
    case u';': case u'{': case u'}': case u'[': case u']': case u'=': case u'#': case u'\\':
        return true;
    default:
        return false;
    }
}

// Index of the first c at or after from that no backslash escapes, or -1.
qsizetype Find(QStringView text, QChar c, qsizetype from)
{
    for (qsizetype i = qMax<qsizetype>(0, from); i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && IsEscapable(text[i + 1])) {
            ++i;
            continue;
        }
        if (text[i] == c)
            return i;
    }
    return -1;
}

// One "key=value;" field at pos; pos moves past its ';'.
bool ReadField(QStringView record, qsizetype& pos, QStringView key, QString& value)
{
    const qsizetype end = Find(record, u';', pos);
    if (end < 0)
        return false;
    const QStringView field = record.mid(pos, end - pos);
    const qsizetype eq = Find(field, u'=', 0);
    if (eq < 0 || field.left(eq) != key)
        return false;
    value = Unescape(field.mid(eq + 1));
    pos = end + 1;
    return true;
}

bool ParseRecord(QStringView record, UserAccount& account)
{
    qsizetype pos = 0;
    QString isAdmin;
    if (!ReadField(record, pos, u"name", account.Name) || !ReadField(record, pos, u"password", account.Password)
        || !ReadField(record, pos, u"fullName", account.FullName) || !ReadField(record, pos, u"isAdmin", isAdmin))
        return false;
    account.IsAdmin = ParseInt(isAdmin);
    const qsizetype open = record.indexOf(u'[', pos);
    const qsizetype close = open < 0 ? -1 : record.indexOf(u']', open + 1);
    if (close < 0 || close == open + 1)
        return false;
    const QStringView rights = record.mid(open + 1, close - open - 1);
    for (QStringView part : rights.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype hash = part.indexOf(u'#');
        if (hash < 0)
            return false;
        RightRequest* right = account.Rights.FindByName(part.left(hash).toString());
        if (!right)
            return false;
        right->level = ParseInt(part.mid(hash + 1).toString());
    }
    return true;
}

} // namespace

QByteArray Scramble(const QByteArray& bytes)
{
    QByteArray out(bytes);
    for (char& b : out)
        b = static_cast<char>(b ^ kKey);
    return out;
}

bool Decode(const QByteArray& file, int& version, QString& text)
{
    if (file.isEmpty())
        return false;
    version = static_cast<signed char>(file[0]);
    if (version > kVersion)
        return false;
    const QByteArray bytes = Scramble(file.mid(1));
    text.resize(bytes.size() / 2); // an odd last byte is ignored
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                              | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8)));
    return true;
}

QByteArray Encode(int version, const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = static_cast<char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return QByteArray(1, static_cast<char>(version)) + Scramble(bytes);
}

QString Escape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (IsEscapable(c))
            out += u'\\';
        out += c;
    }
    return out;
}

QString Unescape(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size() && IsEscapable(value[i + 1]))
            ++i;
        out += value[i];
    }
    return out;
}

QString BuildText(int enabled, const std::vector<std::unique_ptr<UserAccount>>& accounts)
{
    // Plain decimal numbers: the file moves between installations whose locales
    // group digits differently.
    QString text = QStringLiteral("enableAcc=") + QString::number(enabled) + u';';
    for (const auto& account : accounts) {
        text += QStringLiteral("{name=") + Escape(account->Name) + QStringLiteral(";password=")
            + Escape(account->Password) + QStringLiteral(";fullName=") + Escape(account->FullName)
            + QStringLiteral(";isAdmin=") + QString::number(account->IsAdmin) + QStringLiteral(";[");
        for (const RightRequest* right : account->Rights.GetList())
            text += right->name + u'#' + QString::number(right->level) + u';';
        text += QStringLiteral("]};");
    }
    return text;
}

bool ParseText(const QString& text, int& enabled, std::vector<std::unique_ptr<UserAccount>>& accounts)
{
    if (text.isEmpty())
        return false;
    const QStringView all(text);
    const qsizetype first = all.indexOf(u';');
    if (first < 0)
        return false;
    const QStringView head = all.left(first);
    const qsizetype eq = head.indexOf(u'=');
    if (eq < 0 || head.left(eq) != u"enableAcc")
        return false;
    enabled = ParseInt(head.mid(eq + 1).toString());

    qsizetype open = Find(all, u'{', first);
    while (open >= 0) {
        const qsizetype close = Find(all, u'}', open + 1);
        if (close < 0)
            return true; // an unfinished record at the end is ignored
        auto account = std::make_unique<UserAccount>();
        if (!ParseRecord(all.mid(open + 1, close - open - 1), *account))
            return false;
        accounts.push_back(std::move(account));
        open = Find(all, u'{', close + 1);
    }
    return true;
}

} // namespace accountfile
