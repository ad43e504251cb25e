#pragma once

#include "pages/reports/BasicReport.h"

#include <QDate>
#include <QString>

// The rules of the time-span dialog: the controls' state, what is enabled,
// and what OK stores. Widget free; the dialog mirrors its controls here.
class ReportTimeModel
{
public:
    // Last Record, 7 days, from and to spanning the present day.
    ReportTimeModel();
    // The same for the day today (tests pin the day).
    explicit ReportTimeModel(const QDate& today);

    // The controls as the dialog shows them.
    struct Controls
    {
        int mode = LastRecord; // the selected radio button
        QDate fromDate;
        QDate toDate;
        QString daysText;
    };

    // LoadControls: the span into the controls.
    Controls LoadControls() const;
    static bool PickersEnabled(int mode) { return mode == FromTo; }
    static bool DaysEnabled(int mode) { return mode == LastDays; }
    // OK: the controls into the span. The pickers change only the date; the
    // time of day stays as the span holds it. In Last Days mode the days are
    // clamped to 1..31; message then holds the text to show (else empty).
    void ReadControls(const Controls& controls, QString& message);

    const ReportTimeSpan& Span() const { return m_span; }

    static constexpr int kMinDays = 1;
    static constexpr int kMaxDays = 31;

private:
    ReportTimeSpan m_span;
};
