// Speed of the mimic screen's refresh: a screen of 1000 bound elements (600 value fields, 200 shapes, 200
// string switches) on 1000 REAL channels, refreshed from the live frame image and painted on the offscreen
// platform. Beside it, a bare QPainter pass that draws the same texts and shapes into an image, and the
// same 1000 values read from the image without any element or painting, the machine's limits for the
// work. Prints the median time per refresh, its ratio to the bare painting (goal at most 2) and the share
// of one core at one refresh per 185 ms snapshot cycle; a refresh in which no value changed repaints
// nothing. Then a screen of 30,000 elements: the time to open it (goal under 1 s) and to refresh it with
// every value changed (goal under 50 ms).
#include <benchmark/benchmark.h>

// Before the Qt headers, whose "emit" keyword would clash with the support's writer.
#include "BenchSupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/FrameValues.h"
#include "mimic/HmiFrameImage.h"
#include "model/ConfigurationSnapshot.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;

constexpr int kElements = 1000;
constexpr double kCycleSeconds = 0.185;

TDigitalMetersForm* Form = nullptr;
std::vector<uint8_t> Images[2];
constexpr int kLargeElements = 30000;
double ChangedSeconds = 0, UnchangedSeconds = 0, ReadSeconds = 0, BareSeconds = 0;
double ChangedCpuSeconds = 0;
std::vector<double> ChangedRuns, LargeOpenRuns, LargeRefreshRuns;
std::string LargeFile;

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
        const int cell = n + (std::string(kind) == "EditA" ? 0 : std::string(kind) == "ShapeA" ? 600 : 800);
        channel = (channel - 1) % kElements + 1;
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
    auto write = [](const std::string& path, const std::string& content) {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
    };
    write(file, text);
    // The large screen: the same three kinds in the same shares, bound to the same channels in turn.
    text = "[Number]\nEditA=18000\nShapeA=6000\nRectangleC=6000\n";
    for (int n = 0; n < 18000; ++n) place("EditA", n, n + 1);
    for (int n = 0; n < 6000; ++n) place("ShapeA", n, n + 1);
    for (int n = 0; n < 6000; ++n) place("RectangleC", n, n + 1);
    LargeFile = folder + "/large.dmc";
    write(LargeFile, text);

    Form = new TDigitalMetersForm;
    Form->setDefaultScreenCandidates({});
    Form->digitalMetersOpen(file);
    Form->resize(1200, 700);
    Form->show();
    QApplication::processEvents();
}

void LoadImage(int k) {
    HmiFrameImage.clear();
    const TConfigurationRound configuration;
    HmiFrameImage.grow(*configuration);
    HmiFrameImage.copyIn(*configuration, 0, Images[k].data(),
                         std::min(Images[k].size(), HmiFrameImage.size()));
}

// One refresh as the GUI thread runs it, and the paint of what it marked.
void RefreshAndPaint() {
    Form->digitalMetersRefresh();
    QApplication::processEvents();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RefreshEveryValueChanged(benchmark::State& state) {
    int k = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        k ^= 1;
        LoadImage(k);
        state.ResumeTiming();
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        RefreshAndPaint();
        ChangedRuns.push_back(SecondsSince(start));
        cpu += ProcessCpuSeconds() - cpuStart;
    }
    ChangedCpuSeconds = cpu / static_cast<double>(state.iterations());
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
        const TConfigurationRound configuration;  // one table for all the values, as a refresh reads them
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

// The same 600 boxed texts, 200 circles and 200 boxed texts drawn straight into an image.
void BM_BarePainterPass(benchmark::State& state) {
    QImage image(1200, 700, QImage::Format_RGB32);
    QFont font("Courier New");
    font.setPointSize(11);
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        QPainter p(&image);
        p.setFont(font);
        p.fillRect(image.rect(), QColor(224, 224, 224));
        for (int cell = 0; cell < kElements; ++cell) {
            const QRect r((cell % 25) * 46, (cell / 25) * 16, 44, 14);
            if (cell >= 600 && cell < 800) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setBrush(k ? QColor(0, 255, 0) : QColor(255, 0, 0));
                p.setPen(QPen(Qt::black, 1));
                p.drawEllipse(QRect(r.left() + 15, r.top(), 14, 14));
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setBrush(Qt::NoBrush);
                continue;
            }
            p.fillRect(r, QColor(224, 224, 224));
            p.setPen(QColor(128, 128, 128));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(Qt::white);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.setPen(Qt::black);
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                       cell < 600 ? QString::number(k ? cell + 1 : -(cell + 1), 'f', 1) : QString("other"));
        }
    }
}
BENCHMARK(BM_BarePainterPass)->Unit(benchmark::kMillisecond);

// Opening the screen of 30,000 elements and refreshing it with every value changed.
void BM_LargeScreen(benchmark::State& state) {
    int k = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Form->digitalMetersOpen(LargeFile);
        QApplication::processEvents();
        LargeOpenRuns.push_back(SecondsSince(start));
        for (int round = 0; round < 5; ++round) {
            k ^= 1;
            LoadImage(k);
            const auto refreshStart = std::chrono::steady_clock::now();
            RefreshAndPaint();
            LargeRefreshRuns.push_back(SecondsSince(refreshStart));
        }
    }
}
BENCHMARK(BM_LargeScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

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
                                            {"BM_ReadValuesOnly", &ReadSeconds},
                                            {"BM_BarePainterPass", &BareSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!ChangedRuns.empty() && ReadSeconds > 0 && BareSeconds > 0) {
        const double median = qor::bench::Median(ChangedRuns);
        std::printf(
            "refresh of %d elements, every value changed: median %.2f ms (goal < 10 ms); none changed: "
            "%.3f ms\n",
            kElements, median * 1e3, UnchangedSeconds * 1e3);
        std::printf(
            "bare QPainter pass of the same texts and shapes: %.2f ms; refresh / bare: %.2f (goal <= 2)\n",
            BareSeconds * 1e3, median / BareSeconds);
        std::printf("reading the same %d values without elements: %.3f ms; refresh / read: %.1f\n", kElements,
                    ReadSeconds * 1e3, median / ReadSeconds);
        std::printf("share of one core at one refresh per 185 ms: %.1f %% wall, %.1f %% cpu (goal < 20 %%)\n",
                    median / kCycleSeconds * 100, ChangedCpuSeconds / kCycleSeconds * 100);
    }
    if (!LargeOpenRuns.empty())
        std::printf(
            "screen of %d elements: open median %.0f ms (goal < 1000 ms), refresh median %.1f ms (goal < "
            "50 ms)\n",
            kLargeElements, qor::bench::Median(LargeOpenRuns) * 1e3,
            qor::bench::Median(LargeRefreshRuns) * 1e3);
    delete Form;
    folder.remove();
    benchmark::Shutdown();
    return 0;
}
