// The demo builder: writes the demo station below a data root and prints the slave port.
//   LumoraDemoBuilder <data root> [first break in seconds (20)] [slave port (0: a free one)]
//                     [splits (1 to 12; else $LUMORA_DEMO_SPLITS, else 4)]
#include "demo/DemoProfile.h"
#include "platform/DateTimeHelper.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <data root> [first break in seconds] [slave port] [splits]\n",
                     argv[0]);
        return 2;
    }
    // Everything the program finds, it finds below this root.
    setenv("LUMORA_HOME", argv[1], 1);
    DemoProfile::Options options;
    options.Now = DateTimeHelper::NowSD();
    options.EqualLengths = true;
    options.DayFromFirstBreak = true;
    if (argc > 2) {
        options.FirstBreakSeconds = std::atoi(argv[2]);
    }
    options.SlavePort = argc > 3 ? std::atoi(argv[3]) : 0;
    // The number of splits: the argument's, else LUMORA_DEMO_SPLITS's, else the demo's four.
    const char* splitsText = argc > 4 ? argv[4] : std::getenv("LUMORA_DEMO_SPLITS");
    if (splitsText != nullptr && *splitsText != '\0') {
        const int splits = std::atoi(splitsText);
        if (splits < 1 || splits > 12) {
            std::fprintf(stderr, "A station has 1 to 12 splits, not %s\n", splitsText);
            return 2;
        }
        options.Splits = static_cast<int16_t>(splits);
    }
    if (options.SlavePort <= 0) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "No free port for slave connections\n");
            return 1;
        }
        options.SlavePort = probe.serverPort();
    }
    DemoProfile::Station station;
    std::string error;
    // A new build starts a fresh day: the logs and records of the last one are kept aside.
    std::string movedTo;
    if (!DemoProfile::MoveEarlierDay(options.Now, movedTo, error)) {
        std::fprintf(stderr, "The earlier demo day could not be kept aside: %s\n", error.c_str());
        return 1;
    }
    if (!movedTo.empty()) {
        std::fprintf(stderr, "The earlier demo day's logs, reconcile files and play logs are now in %s\n",
                     movedTo.c_str());
    }
    if (!DemoProfile::Build(options, station, error)) {
        std::fprintf(stderr, "The demo station could not be built: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d\n", static_cast<int>(options.SlavePort));
    return 0;
}
