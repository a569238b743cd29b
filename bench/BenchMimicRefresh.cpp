// Speed of the mimic screen's refresh: a screen of 1000 bound elements (600 value fields, 200 shapes, 200
// string switches) on 1000 REAL channels, refreshed from the live frame image and painted on the offscreen
// platform. Beside it, the same 1000 values read from the image without any element or painting, the
// machine's limit for the work. Prints the time per refresh, the ratio to the plain reads and the share of
// one core at one refresh per 185 ms snapshot cycle; a refresh in which no value changed repaints nothing.
#include <benchmark/benchmark.h>

// Before the Qt headers, whose "emit" keyword would clash with the support's writer.
#include "BenchSupport.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "mimic/DigitalMetersForm.h"
#include "mimic/FrameValues.h"
#include "mimic/HmiFrameImage.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;

constexpr int kElements = 1000;
constexpr double kCycleSeconds = 0.185;

TDigitalMetersForm* Form = nullptr;
std::vector<uint8_t> Images[2];
double ChangedSeconds = 0, UnchangedSeconds = 0, ReadSeconds = 0;
double ChangedCpuSeconds = 0;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void SetUp(const std::string& folder) {
    TConnection connection;
    connection.Number = 1;
    connection.Kind = 21;
    connection.PeriodMs = 1;
    connection.ChannelCount = kElements;
    connection.Channels.resize(kElements + 1);
    for (int c = 1; c <= kElements; ++c) {
        connection.Channels[c].Type = "REAL";
        connection.Channels[c].Gain = 1.0f;
    }
    Connections.assign(1, TConnection{});
    Connections.push_back(connection);
    ConnectionCount = 1;
    FinishConnectionSetup();
    for (int k = 0; k < 2; ++k) {
        Images[k].assign(AllFramesSize + 100, 0);
        for (int c = 1; c <= kElements; ++c)
            putLE<float>(Images[k].data(),
                         Connections[1].FrameOffset + Connections[1].Channels[c].FramePosition,
                         static_cast<float>(k == 0 ? c : -c));
    }

    std::string text = "[Number]\nEditA=600\nShapeA=200\nRectangleC=200\n";
    auto place = [&](const char* kind, int n, int channel) {
        const int cell = channel - 1;
        text += std::string("[") + kind + std::to_string(n) +
                "]\nPort=1\nChannel=" + std::to_string(channel) +
                "\nLeft=" + std::to_string((cell % 25) * 46) + "\nTop=" + std::to_string((cell / 25) * 16) +
                "\nWidth=44\nHeight=14\ndec=1\nTrueColor=65280\nFalseColor=255\nValue1=1\nString1=one\n"
                "String8=other\n";
    };
    for (int n = 0; n < 600; ++n) place("EditA", n, n + 1);
    for (int n = 0; n < 200; ++n) place("ShapeA", n, 601 + n);
    for (int n = 0; n < 200; ++n) place("RectangleC", n, 801 + n);
    const std::string file = folder + "/bench.dmc";
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);

    Form = new TDigitalMetersForm;
    Form->setDefaultScreenCandidates({});
    Form->digitalMetersOpen(file);
    Form->resize(1200, 700);
    Form->show();
    QApplication::processEvents();
}

void LoadImage(int k) {
    HmiFrameImage.clear();
    HmiFrameImage.grow();
    HmiFrameImage.copyIn(0, Images[k].data(), std::min(Images[k].size(), HmiFrameImage.size()));
}

// One refresh as the GUI thread runs it, and the paint of what it marked.
void RefreshAndPaint() {
    Form->digitalMetersRefresh();
    QApplication::processEvents();
}

void BM_RefreshEveryValueChanged(benchmark::State& state) {
    int k = 0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        k ^= 1;
        LoadImage(k);
        state.ResumeTiming();
        RefreshAndPaint();
    }
    ChangedCpuSeconds = (ProcessCpuSeconds() - cpuStart) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RefreshEveryValueChanged)->Unit(benchmark::kMillisecond);

void BM_RefreshNoValueChanged(benchmark::State& state) {
    LoadImage(0);
    RefreshAndPaint();
    for (auto _ : state) RefreshAndPaint();
}
BENCHMARK(BM_RefreshNoValueChanged)->Unit(benchmark::kMillisecond);

void BM_ReadValuesOnly(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0;
        HmiFrameImage.read([&](const uint8_t* bytes, size_t size) {
            for (int c = 1; c <= kElements; ++c) {
                float value = 0;
                const std::string text =
                    FormatChannelValueFromFrame(bytes, size, 1, static_cast<int16_t>(c), 1, value);
                sum += value + static_cast<float>(text.size());
            }
        });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadValuesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    qor::bench::TScratchFolder folder("qor_bench_mimic_" +
                                      std::to_string(QCoreApplication::applicationPid()));
    folder.create();
    SetUp(folder.path().string());
    qor::bench::TWallTimeReporter reporter({{"BM_RefreshEveryValueChanged", &ChangedSeconds},
                                            {"BM_RefreshNoValueChanged", &UnchangedSeconds},
                                            {"BM_ReadValuesOnly", &ReadSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (ChangedSeconds > 0 && ReadSeconds > 0) {
        std::printf(
            "refresh of %d elements, every value changed: %.2f ms (goal < 10 ms); none changed: %.3f ms\n",
            kElements, ChangedSeconds * 1e3, UnchangedSeconds * 1e3);
        std::printf("reading the same %d values without elements: %.3f ms; refresh / read: %.1f\n", kElements,
                    ReadSeconds * 1e3, ChangedSeconds / ReadSeconds);
        std::printf("share of one core at one refresh per 185 ms: %.1f %% wall, %.1f %% cpu (goal < 20 %%)\n",
                    ChangedSeconds / kCycleSeconds * 100, ChangedCpuSeconds / kCycleSeconds * 100);
    }
    delete Form;
    folder.remove();
    benchmark::Shutdown();
    return 0;
}
