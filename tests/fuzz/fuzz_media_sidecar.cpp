// Fuzzes a cart's ".ini" beside its audio in the media library: any file gives an item (or
// none) without harm, with finite lengths and markers, and its grouping item expands to
// carts of the library only.
#include "FuzzSupport.h"

#include "playout/MediaItemList.h"
#include "playout/MediaLibrary.h"

#include <cmath>

using FuzzSupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzSupport::Initialise();
    FuzzSupport::WriteFile("Media/100.ini", std::string(reinterpret_cast<const char*>(data), size));
    FuzzSupport::WriteFile("Media/200.ini", "[Item]\r\nTitle=Other\r\n");
    const MediaLibrary library(FuzzSupport::Path("Media"));
    const HDItemPtr item = library.GetItem("100", 3, 0);
    if (item == nullptr) {
        return 0;
    }
    Check(std::isfinite(item->AudioLength(1)) && std::isfinite(item->TotalLength(1)) &&
              std::isfinite(item->IntroEnd(1)) && std::isfinite(item->StartPosition(1)),
          "a cart's lengths are finite");
    item->ToText();
    if (const MediaItemListPtr expanded = library.ExpandItem(item, false)) {
        for (int32_t position = 1; position <= expanded->Count(); ++position) {
            const MediaItemEntry* member = expanded->Item(position);
            Check(member == nullptr || member->Item == nullptr || library.Exists(member->Item->Reference()),
                  "a group expands to carts it has");
        }
    }
    return 0;
}
