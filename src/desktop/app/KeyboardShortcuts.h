#pragma once

#include "app/RibbonLayout.h"

#include <QKeyCombination>
#include <QString>

#include <optional>
#include <vector>

class QSettings;

// One accelerator of the frame: a key combination and the command it runs.
struct AcceleratorEntry
{
    QKeyCombination keys;
    int id = 0;
    bool operator==(const AcceleratorEntry&) const = default;
};

// A ribbon command as the keyboard dialog lists it.
struct ShortcutCommand
{
    int id = 0;
    QString text; // the element's caption; "????" when it has none
};

// A ribbon tab and its commands, each once, in layout order.
struct ShortcutCategory
{
    QString text;
    std::vector<ShortcutCommand> commands;
};

// The ribbon's keyboard shortcuts: the frame's accelerator table, which the
// user changes in the keyboard dialog. It starts as the built-in table and is
// kept with the ribbon's other state in the program's QSettings. Widget-free;
// user-interface thread only.
class CKeyboardShortcuts
{
public:
    // What the dialog shows for a combination typed into its new-key field.
    struct KeyCheck
    {
        bool labelShown = false; // the "Assigned to:" label
        QString assignedTo;
        bool canAssign = false;
    };

    CKeyboardShortcuts();

    // The built-in table (the frame's shortcuts of the ribbon layout).
    static std::vector<AcceleratorEntry> Defaults();
    // The tabs of the ribbon layout with their commands, in the language in use.
    static std::vector<ShortcutCategory> Categories();
    // The caption of a ribbon command, "????" for an id the ribbon lacks.
    static QString CommandText(int id);

    // A letter, digit, function or other key, not a modifier alone.
    static bool IsComplete(QKeyCombination keys);
    // Ctrl+C and Ctrl+V (no Shift, no Alt) stay copy and paste.
    static bool IsSystemShortcut(QKeyCombination keys);

    const std::vector<AcceleratorEntry>& GetTable() const { return m_table; }
    std::vector<QKeyCombination> KeysOf(int id) const;
    // The command a combination runs now.
    std::optional<int> CommandOf(QKeyCombination keys) const;

    KeyCheck Check(std::optional<QKeyCombination> keys) const;
    // False, and nothing changed, when Check refuses the combination.
    bool Assign(QKeyCombination keys, int id);
    bool Remove(QKeyCombination keys, int id);
    void ResetAll();
    bool IsDefault() const { return m_table == Defaults(); }

    // Storage under "Ribbon/Shortcuts": "id=keys" texts; absent means the
    // built-in table. Unreadable entries, copy and paste, and second uses of a
    // combination are dropped on reading.
    void Load(QSettings& store);
    void Save(QSettings& store) const;
    // The program's own store (company "Velko", application "PVX2014").
    void Load();
    void Save() const;

private:
    std::vector<AcceleratorEntry> m_table;
};
