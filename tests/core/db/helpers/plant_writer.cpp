// A second program writing the same plant database, as the collection service
// does beside the desktop program:
//   plant_writer <database file> rounds <tag> <count>
//     prints "ready", waits for a line on stdin, then runs <count> rounds of one
//     static-value append to the cell "Level", one spectrum stored in the cell
//     "Spectrum" and one new branch "w<tag>-<round>" under the root. Prints
//     "append <tag> <round>", "spectrum <tag> <round> <id>" and
//     "branch <tag> <round> <id>" for each write reported as done, "fail <what>
//     <tag> <round>" for each one reported as failed, then "end".
//   plant_writer <database file> loop <tag>
//     appends to "Level" until a line arrives on stdin; prints "writing" after
//     the first append, then "end <appends done> <appends failed>".
// Round r of tag t writes its value and spectrum at 2020-01-01 + (2r + t) s,
// the value being t * 100000 + r, so that the writers never share a time.
#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "common/TimeValue.h"

#include <QString>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kSecondTicks = 10000000LL;
constexpr std::int64_t kStartTicks = kFileTimeEpoch2000 + 7305LL * 86400LL * kSecondTicks;

class StderrSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

std::int64_t TicksOf(int tag, int round) { return kStartTicks + (2LL * round + tag) * kSecondTicks; }

CDataCell* FindCell(DB_SQLite& db, const QString& name)
{
    std::vector<CDataCell*> cells;
    if (CBranch* root = db.TreeRoot.Get())
        root->CollectCells(cells);
    for (CDataCell* cell : cells) {
        if (cell && cell->Name == name)
            return cell;
    }
    return nullptr;
}

void WaitForLine()
{
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);
}

bool LineWaiting()
{
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}

bool Append(DB_SQLite& db, CDataCell* cell, int tag, int round)
{
    StatValue value;
    value.Time = TicksOf(tag, round);
    value.Value = tag * 100000.0 + round;
    int count = 1;
    return db.AppendStatValues(cell, &value, count);
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int RunRounds(DB_SQLite& db, int tag, int rounds)
{
    CDataCell* level = FindCell(db, QStringLiteral("Level"));
    CDataCell* spectrum = FindCell(db, QStringLiteral("Spectrum"));
    CBranch* root = db.TreeRoot.Get();
    if (!level || !spectrum || !root) {
        std::fprintf(stderr, "cells not found\n");
        return 1;
    }
    Say("ready");
    WaitForLine();
    const std::string t = std::to_string(tag);
    for (int r = 0; r < rounds; ++r) {
        const std::string at = t + " " + std::to_string(r);
        Say((Append(db, level, tag, r) ? "append " : "fail append ") + at);

        std::vector<ValueItem> lines(4);
        for (int k = 0; k < 4; ++k)
            lines[k].Value = float(tag * 1000 + r + k);
        DynRecordHeader header;
        header.DataLength = 4;
        header.DataStep = 1.0;
        int id = 0;
        const FILETIME time = TicksToFileTime(static_cast<std::uint64_t>(TicksOf(tag, r)));
        if (db.SaveSpectrumRecord(spectrum, id, time, header, lines.data()))
            Say("spectrum " + at + " " + std::to_string(id));
        else
            Say("fail spectrum " + at);

        auto* branch = new CBranch(&db, root, 0);
        branch->Name = QStringLiteral("w%1-%2").arg(tag).arg(r);
        root->AddChild(branch);
        if (branch->SaveToDb())
            Say("branch " + at + " " + std::to_string(branch->ID));
        else
            Say("fail branch " + at);
    }
    Say("end");
    return 0;
}

int RunLoop(DB_SQLite& db, int tag)
{
    CDataCell* level = FindCell(db, QStringLiteral("Level"));
    if (!level) {
        std::fprintf(stderr, "cell not found\n");
        return 1;
    }
    int done = 0;
    int failed = 0;
    for (int r = 0; !LineWaiting(); ++r) {
        if (Append(db, level, tag, r)) {
            if (++done == 1)
                Say("writing");
        } else {
            ++failed;
        }
    }
    Say("end " + std::to_string(done) + " " + std::to_string(failed));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <database> rounds <tag> <count> | loop <tag>\n", argv[0]);
        return 2;
    }
    StderrSink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    db.SetDbFilePath(QString::fromLocal8Bit(argv[1]));
    int code = 0;
    if (!db.Open(code, false, nullptr)) {
        std::fprintf(stderr, "open failed with code %d\n", code);
        return 1;
    }
    const std::string mode = argv[2];
    const int tag = std::atoi(argv[3]);
    if (mode == "rounds" && argc == 5)
        return RunRounds(db, tag, std::atoi(argv[4]));
    if (mode == "loop")
        return RunLoop(db, tag);
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
