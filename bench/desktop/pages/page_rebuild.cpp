// Rebuilding a graph page of 20 graph windows and 20 text items from its
// stored record, against parsing the record alone: the rebuild reads the
// record once and each item's own text once, so it should cost the parse plus
// the windows, not a parse per item.
#include "shared/TimeReporter.h"

#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/Protocol.h"
#include "pages/Tab.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/RichText.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString PageRecord()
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
    for (int i = 0; i < 20; ++i) {
        GraphParams params;
        params.dataType = 7;
        SVPXCRec* cell = params.Cells.AddNew();
        cell->DataCellId = 1000 + i;
        cell->DCName = QStringLiteral("Cell %1").arg(i);
        ProtocolItem* graph = tab->Items.AddNew();
        graph->Type = ProtocolItem::kGraph;
        graph->x = (i % 4) * 25.0;
        graph->y = (i / 4) * 10.0;
        graph->w = 25.0;
        graph->h = 10.0;
        graph->text = params.ToText();
        ProtocolItem* text = tab->Items.AddNew();
        text->Type = ProtocolItem::kText;
        text->x = (i % 4) * 25.0;
        text->y = 50.0 + (i / 4) * 10.0;
        text->w = 25.0;
        text->h = 10.0;
        text->text = rtf;
    }
    return protocol.ToText();
}

void BM_ParseRecord(benchmark::State& state)
{
    const QString text = PageRecord();
    for (auto _ : state) {
        Protocol protocol;
        protocol.FromText(text);
        benchmark::DoNotOptimize(protocol.Tabs.GetCount());
    }
}
BENCHMARK(BM_ParseRecord)->Unit(benchmark::kMillisecond);

void BM_RebuildPage(benchmark::State& state)
{
    const QString text = PageRecord();
    for (auto _ : state) {
        Protocol protocol;
        protocol.FromText(text);
        CTab page(QStringLiteral("bench"), nullptr, protocol.GetFirstTab());
        page.resize(800, 600);
        page.LoadProtocolTab();
        benchmark::DoNotOptimize(page.GetWindows().size());
    }
}
BENCHMARK(BM_RebuildPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto parse = reporter.times.find("BM_ParseRecord");
    const auto rebuild = reporter.times.find("BM_RebuildPage");
    if (parse != reporter.times.end() && rebuild != reporter.times.end() && parse->second > 0) {
        std::printf("record parse: %.3f ms, page rebuild (parse included): %.3f ms, rebuild / parse: %.1f "
                    "(40 items; a parse per item would be above 40)\n",
                    parse->second, rebuild->second, rebuild->second / parse->second);
    }
    return 0;
}
