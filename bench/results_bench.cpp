#include <QApplication>

#include <benchmark/benchmark.h>

#include "dialogs.h"
#include "full_design.h"
#include "generate/generator.h"
#include "results_window.h"

// Opening the results window for the largest design: 3000 cases of 36 variables in 64
// cells. Covers the answer key, the key table, both charts and the heat maps, up to
// the window's first paint. The aim is below 300 ms.

namespace {

class SilentDialogs final : public UiDialogs {
public:
    void message(QWidget*, const QString&) override {}
    void error(QWidget*, const QString&) override {}
    bool confirmDiscard(QWidget*, const QString&) override { return true; }

protected:
    QString askSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString askOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
};

void BM_OpenResultsWindowFullDesign(benchmark::State& state) {
    auto design = vorn_bench::FullDesign();
    design->GeneratorState = -design->Seed;
    vorn::GenerateData(*design);
    SilentDialogs dialogs;
    for (auto _ : state) {
        ResultsWindow window(dialogs);
        window.showResults(*design);
        window.show();
        window.grab();  // the first paint
        benchmark::DoNotOptimize(window.key().cells.size());
    }
}
BENCHMARK(BM_OpenResultsWindowFullDesign)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
