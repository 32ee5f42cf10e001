// Fuzzes the master/slave and control-link line paths as a script of events: peers opening and
// closing connections on the slave port, the master link coming and going, bytes arriving in
// pieces on any of them and commands from the station playout, in any order, carried out on a
// recording coordinator. Whatever the order, a peer that never greeted gets nothing played.
#include "FuzzSupport.h"

#include "network/RecordingCommandTarget.h"

#include "network/cNetworkControl.h"
#include "network/cNetworkManager.h"

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::Input input(data, size);
    cNetworkControl network;
    network.AllowSlaveConnections = true;
    network.RespondMasterPlayCommands = true;
    network.RespondMasterOtherCommands = true;
    network.RespondSlavePlayCommands = true;
    network.RespondSlaveOtherCommands = true;
    cNetworkManager manager(network);
    RecordingCommandTarget target;
    manager.CommandTarget = &target;
    uComm3& remote = manager.twCommRemote();
    // Which slave connections have greeted: only they may have a play carried out.
    bool greeted[8] = {};

    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        const int32_t ordinal = input.Number(1, 5);
        switch (input.Number(0, 5)) {
        case 0:
            greeted[ordinal] = false;
            if (remote.ConnectionOpened) {
                remote.ConnectionOpened(ordinal, input.Number(0, 3) == 0 ? "192.0.2.7" : "127.0.0.1");
            }
            break;
        case 1:
            greeted[ordinal] = false;
            if (remote.ConnectionClosed) {
                remote.ConnectionClosed(ordinal);
            }
            break;
        case 2: {
            std::string text = input.Text(200);
            if (input.Number(0, 3) == 0) {
                text = "+Connected AppName=\"LumoraNet4\" Version=\"4.5.0\" GUID=\"{" +
                       std::to_string(ordinal) + "}\"\r\n" + text;
                greeted[ordinal] = true;
            }
            const std::size_t before = target.Calls.size();
            if (remote.DataArrival) {
                remote.DataArrival(text, ordinal + 2);
            }
            Check(greeted[ordinal] || target.Calls.size() == before,
                  "a peer that never greeted plays nothing");
            break;
        }
        case 3:
            if (remote.DataArrival) {
                remote.DataArrival(input.Text(200), cNetworkManager::MasterLink);
            }
            break;
        case 4: {
            const std::function<void()>& event = input.Number(0, 1) == 0 ? remote.Connected : remote.Closed;
            if (event) {
                event();
            }
            break;
        }
        default:
            if (manager.lumNetControl().CommandReceived) {
                manager.lumNetControl().CommandReceived(input.Text(200));
            }
            break;
        }
    }
    manager.CommandTarget = nullptr;
    FuzzSupport::ClearRecords();
    return 0;
}
