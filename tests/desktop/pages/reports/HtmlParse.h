#pragma once

// Parses report markup with python3-html5lib, the parser browsers follow, so
// the tests see the structure a view would build from a fragment: tables with
// their rows and cells (tag, bgcolor, colspan, class, text), the headings by
// class, the list items with their depth, and the whole text.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace htmltest {

inline const char* Script()
{
    return R"PY(
import sys, json, html5lib
doc = html5lib.parse(sys.stdin.buffer.read().decode('utf-8'), namespaceHTMLElements=False)
def text(e): return ''.join(e.itertext())
out = {"tables": [], "headings": [], "items": [], "bold": [], "text": text(doc.find('body'))}
for t in doc.iter('table'):
    rows = []
    for tr in t.iter('tr'):
        rows.append([{"tag": c.tag, "bgcolor": c.get("bgcolor") or "", "colspan": c.get("colspan") or "",
                      "class": c.get("class") or "", "text": text(c)} for c in tr if c.tag in ('td', 'th')])
    out["tables"].append(rows)
for d in doc.iter('div'):
    if (d.get('class') or '').startswith('myH'):
        out["headings"].append({"class": d.get('class'), "text": text(d)})
def walk(e, depth):
    for c in e:
        if c.tag == 'ul':
            walk(c, depth + 1)
        elif c.tag == 'li':
            out["items"].append({"depth": depth, "text": text(c)})
            walk(c, depth)
        else:
            walk(c, depth)
walk(doc.find('body'), 0)
for b in doc.iter('b'):
    out["bold"].append(text(b))
print(json.dumps(out))
)PY";
}

// Empty object when python or html5lib fails.
inline QJsonObject Parse(const QString& html)
{
    // The system interpreter: the Debian package python3-html5lib is its module.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(Script())});
    if (!python.waitForStarted())
        return {};
    python.write(html.toUtf8());
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QJsonArray Rows(const QJsonObject& parsed, int table) { return parsed["tables"].toArray()[table].toArray(); }
inline QJsonObject Cell(const QJsonObject& parsed, int table, int row, int cell)
{
    return Rows(parsed, table)[row].toArray()[cell].toObject();
}

} // namespace htmltest
