#pragma once

#include <QString>

// Two texts: a chosen language {display name, file name}, a tag element
// {name, content}, a band {name, guid}.
struct CStringPair
{
    QString first;
    QString second;

    CStringPair() = default;
    CStringPair(const QString& first_, const QString& second_) : first(first_), second(second_) {}
    bool operator==(const CStringPair&) const = default;
};
