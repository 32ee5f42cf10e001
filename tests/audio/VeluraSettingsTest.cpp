// The audio engine's settings object: its trace level belongs to the engine, not the object.
#include "audio/VeluraSettings.h"

#include "support/TestDataRoot.h"

namespace {

using VeluraSettingsTest = PlatformTest;

TEST_F(VeluraSettingsTest, EngineTraceLevelOutlivesTheSettingsObject) {
    {
        VeluraSettings settings;
        settings.SetDebugMode(10);
    }
    EXPECT_EQ(VeluraSettings().DebugMode(), 10);
    VeluraSettings::ResetForTests();
    EXPECT_EQ(VeluraSettings().DebugMode(), 0);
}

} // namespace
