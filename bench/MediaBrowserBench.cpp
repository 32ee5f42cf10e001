// The media browser on a library of 2,000 carts: opening it (the whole library read into the
// table) should take well under 100 ms, and each key typed into its search box well under
// 20 ms, so that an operator never waits on it in the middle of a break.
#include "auxiliary/MediaBrowserWidget.h"
#include "bench/BenchMain.h"
#include "foundation/FoundationGlobals.h"
#include "playout/MediaLibrary.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCarts = 2000;

// A library of short carts with titles of a few words each, in a folder of its own.
class Library {
public:
    Library() {
        const std::string folder = m_dir.path().toStdString();
        static const char* const words[] = {"Morning", "Jingle",  "Traffic", "Weather", "Promo",
                                            "Sponsor", "Station", "Ident",   "Drive",   "News"};
        std::vector<short> samples(800, 1000);
        for (int cart = 1; cart <= kCarts; ++cart) {
            const std::string reference = std::to_string(10000 + cart);
            std::ofstream(folder + "/" + reference + ".ini")
                << "[Item]\r\nTitle=" << words[cart % 10] << " " << words[(cart / 10) % 10] << " " << cart
                << "\r\n";
            SF_INFO info{};
            info.samplerate = 8000;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* file = sf_open((folder + "/" + reference + ".wav").c_str(), SFM_WRITE, &info);
            sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
            sf_close(file);
        }
        Media = std::make_shared<MediaLibrary>(folder);
    }

    std::shared_ptr<MediaLibrary> Media;

private:
    QTemporaryDir m_dir;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

void OpenBrowser(benchmark::State& state) {
    const auto library = TheLibrary().Media;
    for (auto _ : state) {
        MediaBrowserWidget browser;
        browser.SetMediaLibrary(library);
        browser.Initialise();
        benchmark::DoNotOptimize(browser.ShownReferences().size());
    }
}

void SearchKey(benchmark::State& state) {
    MediaBrowserWidget browser;
    browser.SetMediaLibrary(TheLibrary().Media);
    browser.Initialise();
    const std::vector<std::string> typed = {"j", "ji", "jin", "jin t", "jin tr", ""};
    std::size_t next = 0;
    for (auto _ : state) {
        browser.SetSearchText(typed[next]);
        next = (next + 1) % typed.size();
    }
}

BENCHMARK(OpenBrowser)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchKey)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return BenchMain::Run(argc, argv);
}
