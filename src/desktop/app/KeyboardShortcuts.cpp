/*
 * Maps key combinations to ribbon command ids and keeps that table in QSettings. Combinations are
 * reduced to the same form when stored and when looked up, so plain equality finds them. Check
 * holds the rules and Assign applies them; Load passes each stored entry through Assign, so saved
 * texts obey the same rules as typed keys. Defaults fills the table without that check, for the
 * constructor, for ResetAll and for a store without an entry.
 */
#include "app/KeyboardShortcuts.h"
#include "platform/FileCreate.h"

#include <QKeySequence>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

const QString kStoreKey = QStringLiteral("Ribbon/Shortcuts");

// Portable text keeps a stored combination readable after a change of language or platform.
QString KeyText(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::PortableText);
}

// A key sequence can hold several strokes: "Ctrl+K, Ctrl+S" counts two and an empty text none, and
// both give no result.
std::optional<QKeyCombination> ParseKeys(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    return sequence[0];
}

// Only the modifiers an accelerator knows (Shift, Ctrl, Alt) count.
QKeyCombination Normalised(QKeyCombination keys)
{
    // Without the keypad and Meta flags, Ctrl with the keypad's 1 finds the entry for Ctrl+1.
    const Qt::KeyboardModifiers mods =
        keys.keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return QKeyCombination(mods, keys.key());
}

// The first use of an id in a tab decides its caption, and later uses are skipped. Ids of 0 or
// below name no command.
void AddCommand(ShortcutCategory& category, int id, const TextRef& text)
{
    if (id <= 0)
        return;
    for (const ShortcutCommand& known : category.commands)
        if (known.id == id)
            return;
    QString caption = AppText(text);
    // Drops the mnemonic marks, so "&Open" is listed as "Open".
    caption.remove(QLatin1Char('&'));
    category.commands.push_back(ShortcutCommand{id, caption.isEmpty() ? QStringLiteral("????") : caption});
}

} // namespace

CKeyboardShortcuts::CKeyboardShortcuts() : m_table(Defaults()) {}

// Built anew at each call; a layout entry whose text is not exactly one combination is left out.
std::vector<AcceleratorEntry> CKeyboardShortcuts::Defaults()
{
    std::vector<AcceleratorEntry> table;
    for (const ShortcutEntry& entry : GetFrameShortcuts())
        if (const auto keys = ParseKeys(QString::fromLatin1(entry.keys)))
            table.push_back(AcceleratorEntry{Normalised(*keys), entry.id});
    return table;
}

// Captions are looked up at each call, so the result follows the language then in use. A tab
// without commands still gives an empty category.
std::vector<ShortcutCategory> CKeyboardShortcuts::Categories()
{
    std::vector<ShortcutCategory> categories;
    for (const RibbonTab& tab : GetRibbonLayout()) {
        ShortcutCategory category;
        category.text = AppText(tab.text);
        for (const RibbonPanel& panel : tab.panels) {
            for (const RibbonElement& element : panel.elements) {
                AddCommand(category, element.id, element.text);
                for (const RibbonSubItem& sub : element.subItems)
                    AddCommand(category, sub.id, sub.text);
            }
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

// A command found on several tabs gets its caption from the first. Each call builds the whole
// category list.
QString CKeyboardShortcuts::CommandText(int id)
{
    for (const ShortcutCategory& category : Categories())
        for (const ShortcutCommand& command : category.commands)
            if (command.id == id)
                return command.text;
    return QStringLiteral("????");
}

bool CKeyboardShortcuts::IsComplete(QKeyCombination keys)
{
    switch (keys.key()) {
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return false;
    default:
        // Key code 0 is no key at all and counts as unfinished too.
        return keys.key() != Qt::Key(0);
    }
}

bool CKeyboardShortcuts::IsSystemShortcut(QKeyCombination keys)
{
    // Normalising first means that an added Meta key does not get round the reservation, while
    // Ctrl+Shift+C remains free.
    const QKeyCombination k = Normalised(keys);
    return k.keyboardModifiers() == Qt::ControlModifier && (k.key() == Qt::Key_C || k.key() == Qt::Key_V);
}

std::vector<QKeyCombination> CKeyboardShortcuts::KeysOf(int id) const
{
    std::vector<QKeyCombination> keys;
    for (const AcceleratorEntry& entry : m_table)
        if (entry.id == id)
            keys.push_back(entry.keys);
    return keys;
}

std::optional<int> CKeyboardShortcuts::CommandOf(QKeyCombination keys) const
{
    // Only the argument needs normalising, as table entries were normalised when they were stored.
    const QKeyCombination k = Normalised(keys);
    for (const AcceleratorEntry& entry : m_table)
        if (entry.keys == k)
            return entry.id;
    return std::nullopt;
}

// The reserved pair is tested before the table, so Ctrl+C is reported as a system shortcut
// whatever the table holds.
CKeyboardShortcuts::KeyCheck CKeyboardShortcuts::Check(std::optional<QKeyCombination> keys) const
{
    KeyCheck check;
    if (!keys || !IsComplete(*keys))
        return check;
    check.labelShown = true;
    if (IsSystemShortcut(*keys)) {
        check.assignedTo = QStringLiteral("System shortcut!");
        return check;
    }
    if (const auto id = CommandOf(*keys)) {
        check.assignedTo = CommandText(*id);
        return check;
    }
    check.assignedTo = QStringLiteral("---");
    check.canAssign = true;
    return check;
}

// A command may collect several combinations, but a combination taken by any command is refused
// until it is removed there.
bool CKeyboardShortcuts::Assign(QKeyCombination keys, int id)
{
    if (id <= 0 || !Check(keys).canAssign)
        return false;
    m_table.push_back(AcceleratorEntry{Normalised(keys), id});
    return true;
}

bool CKeyboardShortcuts::Remove(QKeyCombination keys, int id)
{
    // Both parts must match, so a combination that belongs to another command is left alone.
    const AcceleratorEntry wanted{Normalised(keys), id};
    const auto it = std::find(m_table.begin(), m_table.end(), wanted);
    if (it == m_table.end())
        return false;
    m_table.erase(it);
    return true;
}

void CKeyboardShortcuts::ResetAll()
{
    m_table = Defaults();
}

void CKeyboardShortcuts::Load(QSettings& store)
{
    if (!store.contains(kStoreKey)) {
        m_table = Defaults();
        return;
    }
    m_table.clear();
    for (const QString& text : store.value(kStoreKey).toStringList()) {
        // The first sign splits the text: "33=Ctrl+=" gives the id 33 and the keys "Ctrl+=".
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        // Skips texts without a sign or without an id, among them the single empty text that Save
        // writes for an empty table.
        if (equals <= 0)
            continue;
        bool ok = false;
        const int id = text.left(equals).toInt(&ok);
        const auto keys = ParseKeys(text.mid(equals + 1));
        if (!ok || !keys)
            continue;
        // Of two entries with the same keys the first wins, since Assign refuses the second.
        Assign(*keys, id);
    }
}

void CKeyboardShortcuts::Save(QSettings& store) const
{
    // An unchanged table is stored as absence, so its user also follows later changes of the
    // built-in one. Order counts in the comparison: a default key removed and assigned again
    // usually moves to the end, and the table is then stored in full.
    if (IsDefault()) {
        store.remove(kStoreKey);
        return;
    }
    QStringList texts;
    for (const AcceleratorEntry& entry : m_table)
        texts << QString::number(entry.id) + QLatin1Char('=') + KeyText(entry.keys);
    // An empty list must still read back as "no shortcuts", not as absent.
    store.setValue(kStoreKey, texts.isEmpty() ? QVariant(QStringList{QString()}) : QVariant(texts));
}

void CKeyboardShortcuts::Load()
{
    QSettings store(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
    Load(store);
}

void CKeyboardShortcuts::Save() const
{
    // Has to run before QSettings opens the same settings below and writes to them.
    platform::PrepareOwnerSettingsFile(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
    QSettings store(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
    Save(store);
}
