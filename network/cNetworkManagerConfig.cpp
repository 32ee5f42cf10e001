// cNetworkManager: the CFG and SET handlers, refusing every line until they are written.
#include "network/cNetworkManager.h"

bool cNetworkManager::ProcessConfigCommand(const std::string&, int32_t) {
    return false;
}

bool cNetworkManager::ProcessSetCommand(const std::string&, int32_t) {
    return false;
}
