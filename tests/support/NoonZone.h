// The time zone in which the real clock's day has half of it still to come, for the tests that
// run the real program on the real clock: a day of breaks never runs into midnight, whenever
// the test runs.
#pragma once

#include <QDateTime>

#include <string>

namespace SocketTest {

// The fixed-offset zone in which it is now between noon and one: "Etc/GMT-N" runs N hours
// ahead of UTC (the sign is POSIX's), and the zones from 12 hours ahead to 11 behind cover
// every hour of UTC. They have no daylight-saving change to cross either.
inline std::string ZoneWhereItIsNoon() {
    const int ahead = 12 - QDateTime::currentDateTimeUtc().time().hour();
    if (ahead == 0) {
        return "Etc/GMT";
    }
    return ahead > 0 ? "Etc/GMT-" + std::to_string(ahead) : "Etc/GMT+" + std::to_string(-ahead);
}

} // namespace SocketTest
