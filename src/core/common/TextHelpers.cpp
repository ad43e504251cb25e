#include "common/TextHelpers.h"

#include "platform/CodePage.h"

#include <cstdarg>

namespace {

constexpr qsizetype kMaxFormattedChars = 4095;

QString TrimChars(const QString& text, const QString& chars)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && chars.contains(text[begin]))
        ++begin;
    while (end > begin && chars.contains(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::uint32_t HashText(const QString& text)
{
    std::uint32_t h = 0x518A96B3u;
    for (qsizetype i = 0; i < text.size(); ++i)
        h ^= std::uint32_t(text[i].unicode()) << (3 * (i % 9));
    return h;
}

void ReplaceAllText(const QString& search, const QString& replacement, QString& text)
{
    if (search.isEmpty())
        return;
    if (replacement.contains(search)) {
        text.replace(search, replacement);
        return;
    }
    // Restarting at 0 after each replacement only re-finds occurrences that
    // overlap the replaced part, as the text in front had none: starting just
    // before it gives the same result without the quadratic rescans.
    qsizetype i = text.indexOf(search);
    while (i >= 0) {
        text.replace(i, search.size(), replacement);
        i = text.indexOf(search, qMax<qsizetype>(0, i - search.size() + 1));
    }
}

int FindLastText(const QString& text, const QString& search)
{
    if (search.isEmpty())
        return -1;
    return int(text.lastIndexOf(search));
}

bool ParseTagPairs(const QString& text, std::vector<CStringPair>& list)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            return true;
        const qsizetype gt = text.indexOf(QLatin1Char('>'), lt + 1);
        if (gt < 0)
            return true;
        const QString name = text.mid(lt + 1, gt - lt - 1);
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const QString close = QStringLiteral("</") + name + QLatin1Char('>');
        const qsizetype contentStart = gt + 1;

        // The closing tag at depth 0; inner elements of the same name nest.
        qsizetype from = contentStart;
        qsizetype closeAt = -1;
        for (int depth = 0;;) {
            const qsizetype c = text.indexOf(close, from);
            if (c < 0)
                break;
            const qsizetype o = QStringView(text).mid(from, c - from).indexOf(open);
            if (o >= 0) {
                ++depth;
                from += o + open.size();
                continue;
            }
            if (depth == 0) {
                closeAt = c;
                break;
            }
            --depth;
            from = c + close.size();
        }
        if (closeAt < 0)
            return false;
        list.push_back({name, text.mid(contentStart, closeAt - contentStart)});
        pos = closeAt + 1;
    }
    return true;
}

bool SplitText(const QString& separators, const QString& text, QStringList& parts)
{
    if (text.isEmpty())
        return false;
    parts.clear();
    const QString space = QStringLiteral(" ");
    QString rest = TrimChars(TrimChars(text, separators), space);
    while (!rest.isEmpty()) {
        qsizetype c = -1;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (separators.contains(rest[i])) {
                c = i;
                break;
            }
        }
        const qsizetype length = c >= 1 ? c + 1 : rest.size();
        const QString part = rest.left(length);
        rest.remove(0, length);
        parts.append(TrimChars(TrimChars(TrimChars(part, space), separators), space));
    }
    return true;
}

bool SplitAtFirst(const QString& text, const QString& separator, QString& before, QString& after)
{
    if (separator.isEmpty())
        return false;
    const qsizetype i = text.indexOf(separator);
    if (i < 0)
        return false;
    before = text.left(i);
    after = text.mid(i + 1);
    return true;
}

QByteArray WideToMultiByte(const QString& text, unsigned codePage)
{
    QByteArray out = platform::WideToMultiByte(text, codePage);
    const qsizetype zero = out.indexOf('\0');
    if (zero >= 0)
        out.truncate(zero);
    return out;
}

QString MultiByteToWide(const QByteArray& text, unsigned codePage)
{
    QString out = platform::MultiByteToWide(text, codePage);
    const qsizetype zero = out.indexOf(QChar(u'\0'));
    if (zero >= 0)
        out.truncate(zero);
    return out;
}

bool IsBlankText(const QString& text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

bool WideBufferToString(const char16_t* data, int lengthBytes, QString& text)
{
    text.clear();
    if (!data || lengthBytes < 1)
        return false;
    text = QString::fromUtf16(data, lengthBytes / 2);
    return true;
}

QString FormatText(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    QString out = QString::vasprintf(pattern, args);
    va_end(args);
    if (out.size() > kMaxFormattedChars)
        out.truncate(kMaxFormattedChars);
    return out;
}
