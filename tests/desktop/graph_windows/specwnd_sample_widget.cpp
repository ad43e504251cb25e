// The spectrum window over the sample database's pump motor: the cell's stored
// view shows the bearing markers, and the outer- and inner-race markers of the
// motor's bearing sit on the defect peaks of the newest spectrum. With
// PVX_RENDER_DIR set, the window is also pictured there.
#include "SpecWndTestKit.h"

#include "lines/RecSpec.h"
#include "graph/MovableLabel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

TEST(SpectrumSample, BearingMarkersOfMotorDeSitOnTheDefectPeaks)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
    const QString path = tmp.path() + QStringLiteral("/sample.wqd");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PVX_SAMPLE_DB), path));
    speckit::SettingsScope settings;
    GetUserSettings().DispGenLabelTp = 0; // the markers come from the cell's view, not the user's default
    GetUserSettings().OrderType = 2;      // as a new user has it: the newest record first
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db = dbtest::OpenDbFile(QStringLiteral("sample"), path, &sink);
    ASSERT_TRUE(db && db->TreeRoot);
    CDataCell* cell = dbtest::FindCellByPath(db->TreeRoot.Get(), {QStringLiteral("North Plant"), QStringLiteral("Pump P-101"),
                                                    QStringLiteral("Motor DE"), QStringLiteral("Velocity spectrum")});
    ASSERT_NE(cell, nullptr);

    auto* params = new GraphParams;
    params->FillFromCell(cell);
    EXPECT_EQ(params->ViewParams.DisplayLabel, 2);
    graphkit::FakePage page;
    page.resize(1300, 900);
    page.show();
    speckit::SpecWnd window(params, db.get(), &page);
    window.setGeometry(QRect(QPoint(10, 10), QSize(1100, 700)));
    window.show();
    window.RestartLoad();
    ASSERT_TRUE(window.passes.WaitFor(1));
    QCoreApplication::processEvents();

    CRecSpec* record = window.GetBuffer()->GetCurrentRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetAxisUnit(), 1) << "x in Hz";
    auto* line = dynamic_cast<IProviderSpecLine*>(window.GetAmplitudeLine());
    ASSERT_NE(line, nullptr);
    double first = -1.0;
    double step = 0.0;
    ASSERT_TRUE(line->GetFirstX(first) && line->GetStepX(step));
    ASSERT_GT(step, 0.0);
    std::vector<float> values;
    ASSERT_TRUE(line->GetValues(values));
    ASSERT_GT(values.size(), 400u);
    std::vector<float> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];

    // Markers of the motor's bearing, by the factor their text names.
    std::map<QString, double> markers;
    for (IMovable* movable : *line->GetLabelList()) {
        auto* label = dynamic_cast<CMovableLabel*>(movable);
        if (!label || label->m_type != CMovableLabel::kTypeBearing)
            continue;
        EXPECT_EQ(label->GetGuid(), QStringLiteral("6205"));
        // The bearing, the factor and the frequency with its unit in brackets, no stray blank.
        static const QRegularExpression form(QStringLiteral("^6205, (FTF|BSF|BPFO|BPFI) \\([0-9]+(\\.[0-9]+)?Hz\\)$"));
        EXPECT_TRUE(form.match(label->GetText()).hasMatch()) << label->GetText().toStdString();
        for (const char* factor : {"FTF", "BSF", "BPFO", "BPFI"}) {
            if (label->GetText().startsWith(QStringLiteral("6205, ") + QString::fromLatin1(factor) + u' '))
                markers[QString::fromLatin1(factor)] = label->m_anchorX;
        }
    }
    EXPECT_EQ(markers.size(), 4u);

    // The highest line within ten lines of a marker is the simulated peak: it
    // stands well above the spectrum's floor and lies within one line of the marker.
    for (const char* factor : {"BPFO", "BPFI"}) {
        SCOPED_TRACE(factor);
        ASSERT_EQ(markers.count(QString::fromLatin1(factor)), 1u);
        const double x = markers[QString::fromLatin1(factor)];
        const int centre = int(std::lround((x - first) / step));
        int peak = -1;
        for (int k = std::max(0, centre - 10); k <= std::min(int(values.size()) - 1, centre + 10); ++k) {
            if (peak < 0 || values[size_t(k)] > values[size_t(peak)])
                peak = k;
        }
        ASSERT_GE(peak, 0);
        EXPECT_GT(values[size_t(peak)], 4.0 * median);
        EXPECT_LE(std::abs(first + peak * step - x), step) << "marker at " << x << " Hz";
    }
    // The outer-race peak is the highest line of the bearing range above 2x.
    const double bpfo = markers[QStringLiteral("BPFO")];
    int highest = -1;
    for (size_t k = 0; k < values.size(); ++k) {
        const double hz = first + double(k) * step;
        if (hz > 2.5 * record->Header.Header.Speed_Hz && (highest < 0 || values[k] > values[size_t(highest)]))
            highest = int(k);
    }
    EXPECT_LE(std::abs(first + highest * step - bpfo), step);

    if (const QString dir = qEnvironmentVariable("PVX_RENDER_DIR"); !dir.isEmpty())
        window.RenderClientImage().save(dir + QStringLiteral("/motor_de_spectrum.png"));
}

} // namespace
