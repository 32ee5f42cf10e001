/*
 * Keeps a scenario station and its temporary data root together, from construction through loading
 * the day to teardown.
 */
#include "bench/BenchStation.h"

#include "platform/GeneralHelper.h"
#include "support/scenario/DayMaster.h"

#include <cstdio>
#include <cstdlib>

BenchStation::BenchStation(int32_t day) : m_plan(day), m_day(day) {
    setenv("LUMORA_HOME", Root().c_str(), 1);
    m_station = std::make_unique<Scenario::DayStation>(Root());
}

BenchStation::~BenchStation() {
    // Members are destroyed only after this body, so without the reset the station would outlive
    // LUMORA_HOME.
    m_station.reset();
    unsetenv("LUMORA_HOME");
}

bool BenchStation::Load(int32_t debugLevel) {
    GeneralHelper::SetDebugLevel(debugLevel);
    Scenario::DayMaster::SetClock(SDate{m_day, 0});
    std::string error;
    if (!m_station->Load(m_plan, error)) {
        std::fprintf(stderr, "The station could not be loaded: %s\n", error.c_str());
        return false;
    }
    return true;
}
