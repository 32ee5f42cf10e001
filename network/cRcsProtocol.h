// The RCS automation protocol: its serial stream cut into items ("@" keys, "Y" cue packets,
// "<...>" elements), the readings of each item, and the status element the system sends to
// the RCS monitoring side. It only cuts and reads; the serial master link acts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class cRcsProtocol {
public:
    // The lengths of the fixed items.
    static constexpr std::size_t KeyLength = 2;
    static constexpr std::size_t CuePacketLength = 14;
    // What the system asks a serial master with the RCS profile as soon as the link is up.
    static constexpr const char* StatusQuery = "<Control cmd=\"STATUS?\" />";

    enum class ItemKind {
        Key,     // "@" and the key character
        Cue,     // "Y" and 13 characters
        Element, // "<" up to and including the next ">"
        Skipped, // a carriage return or a stray character
    };
    struct Item {
        ItemKind Kind = ItemKind::Skipped;
        std::string Text;
    };

    // Takes the next item from the front of the buffer; False (buffer unchanged) when the
    // buffer is empty or its first item is not complete yet.
    static bool TakeItem(std::string& buffer, Item& item);

    // The key number of a key character: "A".."T" (either case) 1..20; 0 for any other.
    static int16_t KeyNumber(char key);
    // "U".."Y" (either case): keys the system does not use.
    static bool IsUnusedKey(char key);
    // A cue packet's time of day: characters 3 to 10 as "hh:mm:ss", in seconds after
    // midnight; nothing when they are not such a time, which is never taken as midnight.
    static std::optional<float> CueSeconds(const std::string& packet);
    // A cue packet's break offset: characters 12 to 14 read whole as a number, 0 when they are
    // blank; nothing when they hold anything else ("12x").
    static std::optional<int16_t> CueOffset(const std::string& packet);
    // The element is a MASTER element: its name, up to a blank, "/" or ">", is "MASTER" in
    // any case.
    static bool IsMasterElement(const std::string& element);

    // "<Slave status="OK" host="h" port="p" />" with the values as XML attribute values.
    static std::string SlaveStatusElement(const std::string& host, const std::string& port);
};
