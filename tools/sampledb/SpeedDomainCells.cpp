/*
 * Adds a turbine with a shaft point to a plant, then stores a computed run-up in one cell and two
 * drawn pictures in another. RunUp and Photo make their data in memory without touching the
 * database, and AddSpeedDomainCells saves each branch and cell before anything is stored beneath
 * it. The first step that fails returns through Fail and leaves the earlier steps as they are.
 */
#include "SpeedDomainCells.h"

#include "common/TimeValue.h"
#include "common/Units.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/BinRecord.h"
#include "model/dbinterface/StatValue.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The result is false in all cases, so a caller can report and leave in one return statement.
bool Fail(const char* what)
{
    std::fprintf(stderr, "sample database: %s failed\n", what);
    return false;
}

CDataCell* AddCell(DB_SQLite& db, CBranch* parent, int kind, const char* name)
{
    CDataCell* cell = CreateDataCell(kind, &db, parent);
    if (!cell)
        return nullptr;
    cell->Name = QString::fromUtf8(name);
    parent->AddChild(cell);
    return cell->SaveToDb() ? cell : nullptr;
}

// The 1X vibration of a rotor run up from 10 to 60 Hz over 20 minutes: an
// unbalance response through a critical speed at 38 Hz (damping 0.06), in µm
// peak, plus a small constant runout and some measurement noise.
std::vector<StatValue> RunUp(double start)
{
    constexpr int kCount = 600;
    std::vector<StatValue> values(kCount);
    // A fixed seed makes the noise the same on every build. The generator relies on unsigned
    // arithmetic wrapping around, and its result lies between -0.5 and 0.5.
    unsigned seed = 501;
    auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 16) & 0x7fff) / 32767.0 - 0.5;
    };
    for (int i = 0; i < kCount; ++i) {
        const double f = 10.0 + 50.0 * i / (kCount - 1);
        const double r = f / 38.0;
        const double zeta = 0.06;
        // Amplitude is about 0.3 at 10 Hz, peaks near the critical speed, where r = 1 gives 4 /
        // 0.12 = 33.3, and falls back to about 6.6 at 60 Hz.
        const double amp = 4.0 * r * r / std::sqrt((1 - r * r) * (1 - r * r) + (2 * zeta * r) * (2 * zeta * r));
        // atan2 keeps the angle continuous when 1 - r * r turns negative: it passes 90 degrees at
        // r = 1 and heads for 180, where a plain atan would jump. The 0.35 is a constant offset in
        // radians.
        const double phase = std::atan2(2 * zeta * r, 1 - r * r) + 0.35;
        StatValue& v = values[size_t(i)];
        v.SetTimeValue(start + 2000.0 * i);
        // The pair holds the cosine and sine parts of the vector, not amplitude and angle, so the
        // runout (1.5, 0.4) can simply be added to it.
        v.Value = amp * std::cos(phase) + 1.5 + 0.15 * noise();
        v.Value2 = amp * std::sin(phase) + 0.4 + 0.15 * noise();
        v.Flags = StatValue::kFlagPhasor;
        v.SpeedHz = f;
    }
    return values;
}

// A simple drawing of the machine: the casing, the shaft and a probe.
QByteArray Photo(QColor casing, int probeAngle)
{
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(210, 220, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    painter.setBrush(casing);
    painter.drawRoundedRect(QRect(60, 80, 360, 160), 30, 30);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRect(QRect(10, 145, 460, 30));
    painter.setBrush(QColor(240, 200, 40));
    // Moves the origin to the shaft's centre line, so the probe swings around the shaft: its
    // rectangle lies 90 to 150 pixels above the origin, and an angle of 45 leans it to the right.
    // The translation must come before the rotation.
    painter.translate(240, 160);
    painter.rotate(probeAngle);
    painter.drawRect(QRect(-6, -150, 12, 60));
    painter.end();
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    QImageWriter(&device, "png").write(image);
    return bytes;
}

} // namespace

bool AddSpeedDomainCells(DB_SQLite& db, CBranch* plant, double endTime)
{
    auto* turbine = new CBranch(&db, plant, kBranchMachine);
    turbine->Name = QStringLiteral("Turbine T-501");
    plant->AddChild(turbine);
    if (!turbine->SaveToDb())
        return Fail("turbine");
    auto* shaft = new CBranch(&db, turbine, kBranchMeasPoint2D);
    shaft->Name = QStringLiteral("Shaft");
    turbine->AddChild(shaft);
    if (!shaft->SaveToDb())
        return Fail("turbine shaft");

    CDataCell* aps = AddCell(db, shaft, DCK_APS, "1X run-up");
    if (!aps)
        return Fail("run-up cell");
    aps->SetUnit(UnitDesc(UR_Meter, UP_Micro));
    // AddCell saved the cell before it had a unit, so it needs this second save.
    if (!aps->SaveToDb())
        return Fail("run-up cell unit");
    // The run-up began on the morning of the last day.
    std::vector<StatValue> values = RunUp(endTime - 86400000.0 + 8.0 * 3600000.0);
    int count = int(values.size());
    if (!db.SaveStatValues(aps, values.data(), count, nullptr, 0.0, 100.0))
        return Fail("run-up values");

    CDataCell* photos = AddCell(db, turbine, DCK_Img, "Photos");
    if (!photos)
        return Fail("photo cell");
    const QByteArray pictures[] = {Photo(QColor(70, 110, 170), 45), Photo(QColor(170, 90, 60), -45)};
    for (int i = 0; i < 2; ++i) {
        BinRecord record;
        // The first picture is dated 30 days before endTime, the second 10 days.
        record.DateTime = TimeValueToTimestamp(endTime - (30.0 - 20.0 * i) * 86400000.0);
        // Points straight into the byte array instead of copying it, so pictures must stay alive
        // and unchanged until the save returns. The casts only fit the pointer to the field's
        // type.
        record.Data = reinterpret_cast<unsigned char*>(const_cast<char*>(pictures[i].constData()));
        record.DataLength = int(pictures[i].size());
        record.XmlInfo = QStringLiteral("<info/>");
        if (!db.SaveBinRecordFwd(photos->ID, 0, record))
            return Fail("photo");
    }
    return true;
}
