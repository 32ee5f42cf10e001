// Fuzzes the serial master link with a serial profile (.sp4) from the input: the profile is
// read, then the controller's bytes arrive in pieces and are logged, filtered, cut into generic
// packets or RCS items and carried out on a counting coordinator. Whatever arrives, the link's
// buffer stays within its bound, and a profile that cannot be read leaves the link working.
#include "FuzzSupport.h"

#include "network/ISerialMasterCoordinator.h"
#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"
#include "network/cSerialMasterLink.h"

using FuzzSupport::Check;

namespace {

class CountingCoordinator : public ISerialMasterCoordinator {
public:
    int Calls = 0;
    bool Available() const override { return true; }
    bool CartGroupPlay(int16_t, int32_t) override { return Count(); }
    SDate GetCurrentBreakDate() const override { return SDate{46370, 36000.0f}; }
    bool BreakPlay(const SDate&, int32_t) override { return Count(); }
    bool KillAllOutput(int32_t) override { return Count(); }
    bool BreakCueSD(const SDate&, bool, bool, int32_t, bool) override { return Count(); }
    float BreakTimeAfter(float BreakTime, int16_t Places) const override {
        return Places >= 0 && Places < 4 ? BreakTime + 600.0f * Places : -1.0f;
    }

private:
    bool Count() {
        ++Calls;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    const std::string profile = input.Text(255);
    const std::string cuts = input.Text(8);
    const std::string bytes = input.Rest();

    FuzzSupport::WriteFile("Profile.sp4", profile);
    cNetworkControl network;
    network.ReadSerialProfile(FuzzSupport::Path("Profile.sp4"));
    cNetworkManager manager(network);
    CountingCoordinator coordinator;
    cSerialMasterLink& link = manager.SerialMasterLink();
    link.Coordinator = &coordinator;

    std::size_t at = 0;
    for (std::size_t i = 0; at < bytes.size(); ++i) {
        const std::size_t length =
            cuts.empty() ? bytes.size() : 1 + static_cast<uint8_t>(cuts[i % cuts.size()]);
        link.twcommSerial_DataArrival(bytes.substr(at, length), cNetworkManager::MasterLink);
        at += length;
        Check(link.SerialDataBuffer.size() <= cSerialMasterLink::MaxBufferBytes + length,
              "the serial buffer stays within its bound");
    }
    FuzzSupport::ClearRecords();
    return 0;
}
