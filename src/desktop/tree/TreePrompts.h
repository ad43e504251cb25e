#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The choice and file questions of the tree's commands; tests answer them
// instead. Empty functions put the real dialogs back.
namespace TreePrompts {
using ChooseFn = std::function<bool(QWidget* parent, const QString& caption, const QString& label,
                                    const QStringList& choices, QString& chosen)>;
using OpenFileFn = std::function<QString(QWidget* parent, const QString& filter)>;
void SetChoose(ChooseFn choose);
void SetOpenFile(OpenFileFn open);
// One of choices (the first preselected); false on Cancel.
bool Choose(QWidget* parent, const QString& caption, const QString& label, const QStringList& choices,
            QString& chosen);
// An existing file; empty on Cancel.
QString OpenFile(QWidget* parent, const QString& filter);
} // namespace TreePrompts
