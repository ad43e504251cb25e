#pragma once

#include "analyser/ZR8ProInstrument.h"

// The older analyser "K6100 - ZR7 Pro": the same projects and files as the
// current model, but its disc is any volume labelled "ZR7_…", its folders lie
// in "ZR7" under other names, its 8-bit names are UTF-8 and its records carry
// instrument type 6.
class CZR7Instrument : public CZR8ProInstrument
{
public:
    QString GetDisplayName() const override;
    int GetInstrumentType() const override;

    // The first volume whose label starts with "ZR7_" (exact letter case); the
    // root is its "ZR7" folder. A missing folder is created only once the user
    // agreed; later volumes are not looked at.
    bool FindDisc(QString& root) override;
    QString GetAnalyserFolderName() const override;
    QString GetRouteFolderName() const override;
    QString GetRunupFolderName() const override;
    QString GetBalancerFolderName() const override;
    QString GetRecorderFolderName() const override;
    int GetNameCodePage() const override;
    // A package imports into "route", "analyzer", "runup" and "balancer".
    QString GetPackageFolderName(int kind) const override;

    static bool IsDiscLabel(const QString& label);
};
