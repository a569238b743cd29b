// Speed of a report job: one ten-minute data file through the three templates of the "Time" folder, each
// view written as a JPEG (the job thread asking the GUI thread for every step), beside the same work done
// directly on the GUI thread in the same run: opening the file with the template, then three times drawing
// the panel and encoding its picture. Goal: the job at most 3 times that. Beside them the server's
// configuration loaded anew, as a job gives back an operator's view over it (the simulator's folder of eight
// connections of 256 channels), with its share of the job.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "RatioReporter.h"
#include "app/AnalysisMenus.h"
#include "app/AppStartup.h"
#include "app/DataFileOpening.h"
#include "app/MainWindow.h"
#include "app/ViewPictures.h"
#include "app/shell/JpegFile.h"
#include "app/shell/ReportJobWiring.h"
#include "app/shell/ReportJobs.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "model/ProgramFolders.h"
#include "online/ServerOnlineConfig.h"

namespace {

namespace fs = std::filesystem;
using namespace qor;

// Three counts must agree on this number: the template copies prepare() makes, the pictures a job
// must report as written, and the draw-and-encode rounds of the reference.
constexpr int kTemplates = 3;

// The paths are built from one another in declaration order, so Folder has to stay first. Base has
// no extension: the code appends ".dat" or ".qor" where it needs one.
struct TJobBench {
    fs::path Folder = fs::temp_directory_path() / "qor-bench-report-job";
    fs::path Program = Folder / "program";
    fs::path Server = Folder / "server";
    std::string Base = (Folder / "coil").string();
    std::unique_ptr<TForm1> Window;
};
// The benchmark functions receive only their state, so they reach the fixture through this
// pointer; main sets it before prepare() and before any benchmark runs.
TJobBench* Bench = nullptr;

// Runs the GUI thread's event loop by hand until another thread or a signal handler sets the flag.
// The call returns as soon as no event is pending, so this polls rather than sleeps.
void processEventsUntil(const std::atomic<bool>& done) {
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Looks only at the top level of Folder, so the program and server folders below it keep their
// contents.
void removePictures() {
    for (const auto& entry : fs::directory_iterator(Bench->Folder))
        if (entry.path().extension() == ".jpg") fs::remove(entry.path());
}

void BM_ReportJob(benchmark::State& state) {
    TForm1& window = *Bench->Window;
    std::atomic<bool> stop{false};
    const TReportJobSteps steps =
        MainWindowReportJobSteps(window, *window.AnalysisMenus(), *window.Panel1(), stop);
    for (auto _ : state) {
        state.PauseTiming();
        removePictures();
        state.ResumeTiming();
        // A fresh flag for each job: one left true from the previous round would end the event
        // loop at once, and the join would then block the thread the job needs.
        std::atomic<bool> done{false};
        int written = 0;
        std::thread job([&] {
            written = RunReportJob({Bench->Base}, steps, stop).Written;
            done = true;
        });
        // Events have to be served before the join, because the job's steps run on this thread.
        // After the join, the job's write to the picture count is visible here.
        processEventsUntil(done);
        job.join();
        if (written != kTemplates) state.SkipWithError("not every picture was written");
    }
}
// Wall time is what counts, since the job's own thread does part of the work.
BENCHMARK(BM_ReportJob)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime();

// The template is applied once and t1 stands for all three, as prepare() copies them from the same
// file.
void BM_OpenDrawAndEncode(benchmark::State& state) {
    TForm1& window = *Bench->Window;
    const std::string templateFile = (Bench->Program / "Time" / "t1.qor").string();
    for (auto _ : state) {
        ShowCurveClean();
        // The template is applied only if the data file opened, as the second call is skipped
        // after a failure.
        if (!OpenDataFileList(window.OwnerHandle(), Bench->Base + ".dat", kOpenModeInRow) ||
            !window.AnalysisMenus()->qorSwitchDOV(templateFile, "bench"))
            state.SkipWithError("open failed");
        for (int view = 0; view < kTemplates; ++view) {
            window.Panel1()->AllRefresh();
            benchmark::DoNotOptimize(
                EncodeJpeg(CopiedViewPicture(WholePanelPicture(), window.Panel1()->size()), kReportJpegQuality));
        }
    }
}
BENCHMARK(BM_OpenDrawAndEncode)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime();

void BM_ServerConfigReload(benchmark::State& state) {
    const std::string folder = Bench->Server.string() + "/";
    for (auto _ : state)
        if (!LoadServerOnlineConfig(folder)) state.SkipWithError("no configuration in the server folder");
}
BENCHMARK(BM_ServerConfigReload)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->UseRealTime();

bool prepare(TJobBench& bench) {
    // Leftovers of an earlier run must go: copy_file below throws when its target already exists.
    fs::remove_all(bench.Folder);
    fs::create_directories(bench.Program / "Time");
    fs::create_directories(bench.Program / "Len");
    const std::string make = std::string(QOR_MAKE_DEMO_FILE_PATH) + " '" + bench.Base + ".dat' > /dev/null";
    if (std::system(make.c_str()) != 0) return false;
    // The simulator writes its configuration (a plant's size: 8 connections of 256 channels) and ends.
    std::string simulate = "XDG_RUNTIME_DIR='" + bench.Folder.string() + "' " + QOR_SIMULATOR_PATH +
                           " --folder '" + bench.Server.string() + "'";
    for (int connection = 1; connection <= 8; ++connection)
        simulate += " --connection " + std::to_string(connection) + ":256:10";
    // The run time of one second lets the simulator end by itself, so that std::system returns.
    simulate += " --no-shared-memory --udp-port 0 --seconds 1 > /dev/null 2>&1";
    fs::create_directories(bench.Server);
    // A zero exit status is not enough; the configuration file itself must be there.
    if (std::system(simulate.c_str()) != 0 || !fs::exists(bench.Server / "online.cfg")) return false;
    for (int t = 1; t <= kTemplates; ++t)
        fs::copy_file(bench.Base + ".qor", bench.Program / "Time" / ("t" + std::to_string(t) + ".qor"));
    WireApplicationHooks();
    TStartupOptions options;
    options.ProgramFolder = bench.Program.string();
    bench.Window = std::make_unique<TForm1>(options);
    std::atomic<bool> painted{false};
    // Connected before show(), so the first paint cannot be missed; waiting for it keeps the
    // window's start-up out of the timings.
    QObject::connect(bench.Window.get(), &TForm1::firstPaintFinished, [&] { painted = true; });
    bench.Window->resize(1400, 900);
    bench.Window->show();
    processEventsUntil(painted);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A platform chosen by the caller is kept. It must be set before QApplication, which loads the
    // platform plugin as it is constructed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    TJobBench bench;
    Bench = &bench;
    if (!prepare(bench)) {
        std::fprintf(stderr, "the demonstration data file or the server's configuration could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // The library appends the run settings to each name, as in
    // "BM_ReportJob/iterations:3/repeats:5/real_time", while the lookups below use the bare name.
    qor::bench::TRatioReporter reporter("/iterations");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& job = reporter.Seconds["BM_ReportJob"];
    const auto& reference = reporter.Seconds["BM_OpenDrawAndEncode"];
    std::printf(
        "\nReport job of one 10-minute data file through %d templates (min and median of the runs):\n",
        kTemplates);
    qor::bench::PrintMinMedian("job", job);
    qor::bench::PrintMinMedian("open + 3 x (draw + JPEG)", reference);
    // A benchmark left out by a filter has no runs, hence the check. Medians of 1.2 s and 0.5 s
    // would print 2.40.
    if (!job.empty() && !reference.empty())
        std::printf("  ratio median %.2f (goal <= 3)\n",
                    qor::bench::Median(job) / qor::bench::Median(reference));
    const auto& reload = reporter.Seconds["BM_ServerConfigReload"];
    qor::bench::PrintMinMedian("server configuration loaded anew", reload);
    if (!job.empty() && !reload.empty())
        std::printf("  its share of the job's median %.1f %%\n",
                    100.0 * qor::bench::Median(reload) / qor::bench::Median(job));
    // The window goes before its program folder is deleted and while the QApplication still
    // exists, which widgets require.
    bench.Window.reset();
    fs::remove_all(bench.Folder);
    return 0;
}
