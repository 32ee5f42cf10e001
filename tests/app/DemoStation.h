// The demo station, built by the demo builder into a test's data root as scripts/demo builds it.
#pragma once

#include "support/WaitLimit.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Builds the station with the first break that many seconds away, of that many splits; the
// slave port it chose.
inline int32_t BuildDemoStation(const std::string& root, int32_t firstBreakSeconds, int32_t splits = 4) {
    QProcess builder;
    builder.start(LUMORA_DEMO_BUILDER, {QString::fromStdString(root), QString::number(firstBreakSeconds),
                                        QStringLiteral("0"), QString::number(splits)});
    EXPECT_TRUE(WaitLimit::Finished(builder, 30000));
    EXPECT_EQ(builder.exitCode(), 0) << builder.readAllStandardError().toStdString();
    return builder.readAllStandardOutput().trimmed().toInt();
}
