// cNetworkManager: the GET and REQUEST handlers, refusing every request until they are written.
#include "network/cNetworkManager.h"

bool cNetworkManager::ProcessGetCommand(const std::string&, int32_t) {
    return false;
}

bool cNetworkManager::ProcessGetLogCommand(const std::string&, int32_t) {
    return false;
}

bool cNetworkManager::ProcessGetCartGroupCommand(const std::string&, int32_t) {
    return false;
}
