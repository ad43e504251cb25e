#pragma once

#include "settings/IniRW.h"

#include <QString>

#include <utility>

// A settings file at a path of the test's choosing, read and written as the
// program reads and writes its own.
class IniAtPath : public cIniRW
{
public:
    explicit IniAtPath(QString path) : m_path(std::move(path)) {}

protected:
    QString IniFilePath() const override { return m_path; }

private:
    QString m_path;
};
