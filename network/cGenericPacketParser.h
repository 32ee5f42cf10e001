// The generic serial profile's packets: the serial master's text cut into packets by the
// profile's start code, end code or fixed length, and each packet's action found in the
// profile's compiled code table. It only cuts and looks up; the serial master link acts.
//
// Codes are found without regard to letter case. What cannot belong to a packet is dropped
// and reported with its reason, so the operator can see a controller that sends garbage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class cGenericPacketParser {
public:
    // The reasons a piece of text is dropped, as the application log shows them.
    static constexpr const char* PrevalidStartCode = " : PREVALID START CODE";
    static constexpr const char* NoEndCode = " : NO END CODE";
    static constexpr const char* NotInPacket = " : NOT IN PACKET";

    struct Framing {
        std::string StartCode;
        std::string EndCode;
        // Fixed packet length, used when there is no end code; 0 none.
        int32_t PacketLength = 0;
    };
    // Told of each dropped piece: the characters and the reason.
    using DiscardHandler = std::function<void(const std::string& text, const char* reason)>;

    // Takes the next packet from the front of the buffer into packet and removes it; True
    // when one was taken. On the way it drops, and reports, text before a start code and half
    // packets overtaken by a new start code; an end code standing alone is dropped silently.
    // False when the buffer is empty or the rest must wait for more data. A fixed-length
    // stream that overruns its length without a following start code is dropped whole.
    // With neither an end code nor a packet length no packet can be cut and the text waits
    // (the link bounds its buffer). A packet length without a start code cuts the stream
    // into pieces of exactly that length.
    static bool TakePacket(std::string& buffer, const Framing& framing, std::string& packet,
                           const DiscardHandler& discard);

    // The action of the packet in the compiled code table ("key=action " entries in file
    // order): the entry whose whole key equals the packet, letter case aside, the first one
    // counting; "" when none does. A packet never matches the tail of a longer key. A key
    // runs to its entry's first "=", an action to the next blank.
    static std::string LookupAction(const std::string& controlString, const std::string& packet);
};
