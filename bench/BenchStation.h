#pragma once

#include "support/scenario/BroadcastDay.h"
#include "support/scenario/DayStation.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

class cSplits;

// The broadcast day's station in a data root of its own, which LUMORA_HOME names while the
// station lives, so that nothing a benchmark writes reaches the user's own profile.
class BenchStation {
public:
    explicit BenchStation(int32_t day);
    ~BenchStation();
    BenchStation(const BenchStation&) = delete;
    BenchStation& operator=(const BenchStation&) = delete;

    // Loads the day with the trace at debugLevel and the day master's clock at the day's
    // start; says why not on stderr.
    bool Load(int32_t debugLevel);

    const Scenario::BroadcastDay& Plan() const { return m_plan; }
    Scenario::DayStation& Station() { return *m_station; }
    cSplits& Coordinator() { return m_station->Coordinator(); }
    std::string Root() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    Scenario::BroadcastDay m_plan;
    std::unique_ptr<Scenario::DayStation> m_station;
    int32_t m_day;
};
