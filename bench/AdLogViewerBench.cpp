// What showing a day's advert log costs: the log read into rows, and the whole display in the
// viewer window (read, list filled, start row selected) for a day of 2,000 lines, which an
// operator waits on after View.
#include "editors/AdLogReader.h"
#include "editors/frmAdLogViewer.h"
#include "platform/DateTimeHelper.h"
#include "platform/FileHelper.h"
#include "split/AdvertLog_FN.h"
#include "split/cSplit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int32_t kDay = DateTimeHelper::DayFromYMD(2026, 12, 15);

// A split whose working copy of the day holds breaks of four items and a blank line each, 2,000
// lines in all, with notes on every item.
class DayLog {
public:
    DayLog() {
        const std::string folder = m_folder.path().toStdString();
        Split.LogSourceDirectoryRaw = folder + "/source";
        Split.LogDestinationDirectoryRaw = folder + "/work";
        Split.LogFilePrefix = "AD";
        Split.LogFileDateFormat = "yymmdd";
        Split.LogFileExtension = "log";
        Split.AudioHDOffset = 1000;
        std::string text;
        for (int32_t line = 0; line < 2000; ++line) {
            if (line % 5 == 4) {
                text += "\r\n";
                continue;
            }
            const float seconds = static_cast<float>(line / 5 * 80);
            const std::string cart = std::to_string(100 + line % 97);
            text += AdvertLog_FN::MakeLogLineAtTime(seconds, "", cart, "Advert " + cart, "SCHED-" + cart, 30,
                                                    false, "Read live, 10% off", line) +
                    "\r\n";
        }
        FileHelper::CreateFolderPath(folder + "/work");
        FileHelper::WriteWholeFile(Split.GetDestLogFileName(kDay, false), text);
    }

    cSplit Split;

private:
    QTemporaryDir m_folder;
};

void BM_ReadDayLog(benchmark::State& state) {
    DayLog log;
    AdLogReader reader;
    for (auto _ : state) {
        const AdLogReader::Display display = reader.Read(log.Split, kDay, 12 * 3600.0f);
        benchmark::DoNotOptimize(display.RowToSelect);
    }
}
BENCHMARK(BM_ReadDayLog)->Unit(benchmark::kMillisecond);

void BM_DisplayDayLog(benchmark::State& state) {
    DayLog log;
    frmAdLogViewer viewer;
    viewer.show();
    for (auto _ : state) {
        viewer.DisplayLog(&log.Split, kDay, 12 * 3600.0f);
        // The list paints its rows once the display has returned; that is part of the wait.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DisplayDayLog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
