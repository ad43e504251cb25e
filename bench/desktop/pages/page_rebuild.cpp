// Rebuilding a graph page of 20 graph windows and 20 text items from its
// stored record, and of ten times the items, against bare Qt doing the same
// work: the record's lines split once, a bare QWidget page given one bare
// child QWidget per graph, and per text item a child with a QTextDocument
// read from the same text as HTML by Qt's own reader. The record's parse
// alone is compared with the bare line split. The rebuild reads the record
// once and each item's own text once, so it should grow as the items do.
// Prints ours, the baseline, the ratio at both sizes and the growth.
#include "shared/TimeReporter.h"

#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/Protocol.h"
#include "pages/Tab.h"

#include <QApplication>
#include <QWidget>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/RichText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kItems = 20; // graphs, and as many text items

// The record's text and, for the bare side, its text items' contents as HTML.
struct Record
{
    QString text;
    QString html;
};

Record PageRecord(int count)
{
    Protocol protocol;
    ProtocolTab* tab = protocol.Tabs.AddNew();
    tab->Name = QStringLiteral("Bench page");
    tab->TabType = ProtocolTab::kA4;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Machine "), bold);
    cursor.insertText(QStringLiteral("notes for the inspection round, bearing and alignment checks."));
    const QString rtf = platform::WriteRtf(doc);
    const int rows = count / 4;
    for (int i = 0; i < count; ++i) {
        GraphParams params;
        params.dataType = 7;
        SVPXCRec* cell = params.Cells.AddNew();
        cell->DataCellId = 1000 + i;
        cell->DCName = QStringLiteral("Cell %1").arg(i);
        ProtocolItem* graph = tab->Items.AddNew();
        graph->Type = ProtocolItem::kGraph;
        graph->x = (i % 4) * 25.0;
        graph->y = (i / 4) * 50.0 / rows;
        graph->w = 25.0;
        graph->h = 50.0 / rows;
        graph->text = params.ToText();
        ProtocolItem* text = tab->Items.AddNew();
        text->Type = ProtocolItem::kText;
        text->x = (i % 4) * 25.0;
        text->y = 50.0 + (i / 4) * 50.0 / rows;
        text->w = 25.0;
        text->h = 50.0 / rows;
        text->text = rtf;
    }
    return {protocol.ToText(), doc.toHtml()};
}

const Record& TheRecord(int count)
{
    static std::map<int, Record> records;
    auto found = records.find(count);
    if (found == records.end())
        found = records.emplace(count, PageRecord(count)).first;
    return found->second;
}

void BM_ParseRecord(benchmark::State& state)
{
    const QString& text = TheRecord(int(state.range(0))).text;
    for (auto _ : state) {
        Protocol protocol;
        protocol.FromText(text);
        benchmark::DoNotOptimize(protocol.Tabs.GetCount());
    }
}
BENCHMARK(BM_ParseRecord)->Arg(kItems)->Arg(10 * kItems)->Unit(benchmark::kMillisecond);

// The least a parse does: every line of the record looked at once.
void BM_BareSplit(benchmark::State& state)
{
    const QString& text = TheRecord(int(state.range(0))).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(text.split(QLatin1Char('\n')).size());
}
BENCHMARK(BM_BareSplit)->Arg(kItems)->Arg(10 * kItems)->Unit(benchmark::kMillisecond);

void BM_RebuildPage(benchmark::State& state)
{
    const QString& text = TheRecord(int(state.range(0))).text;
    for (auto _ : state) {
        Protocol protocol;
        protocol.FromText(text);
        CTab page(QStringLiteral("bench"), nullptr, protocol.GetFirstTab());
        page.resize(800, 600);
        page.LoadProtocolTab();
        benchmark::DoNotOptimize(page.GetWindows().size());
    }
}
BENCHMARK(BM_RebuildPage)->Arg(kItems)->Arg(10 * kItems)->Unit(benchmark::kMillisecond);

void BM_BareRebuild(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Record& record = TheRecord(count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.text.split(QLatin1Char('\n')).size());
        QWidget page;
        page.resize(800, 600);
        for (int i = 0; i < count; ++i) {
            auto* graph = new QWidget(&page);
            graph->setGeometry((i % 4) * 200, (i / 4) * 300 / (count / 4), 200, 300 / (count / 4));
            auto* text = new QWidget(&page);
            text->setGeometry((i % 4) * 200, 300 + (i / 4) * 300 / (count / 4), 200, 300 / (count / 4));
            auto* doc = new QTextDocument(text);
            doc->setHtml(record.html);
        }
        benchmark::DoNotOptimize(page.children().size());
    }
}
BENCHMARK(BM_BareRebuild)->Arg(kItems)->Arg(10 * kItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "page rebuild of 20 graphs and 20 texts vs bare Qt widgets and documents",
                    "BM_RebuildPage", "BM_BareRebuild", kItems, "growth no faster than the baseline's");
    PrintComparison(reporter, "record parse of 40 items vs a bare line split", "BM_ParseRecord", "BM_BareSplit",
                    kItems);
    // A parse per item would put the rebuild above 40 parses.
    const double parse = reporter.Time("BM_ParseRecord", kItems);
    const double rebuild = reporter.Time("BM_RebuildPage", kItems);
    if (parse > 0.0 && rebuild > 0.0)
        std::printf("page rebuild / record parse at 40 items: %.1f (a parse per item would be above 40)\n",
                    rebuild / parse);
    return 0;
}
