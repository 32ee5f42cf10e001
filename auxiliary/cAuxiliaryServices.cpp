#include "auxiliary/cAuxiliaryServices.h"

std::string cAuxiliaryServices::BrowseForCart(const std::string& InitialHDRef, bool ShowModal) {
    (void)InitialHDRef;
    (void)ShowModal;
    return "";
}

void cAuxiliaryServices::ShowSupportFile() {
}
