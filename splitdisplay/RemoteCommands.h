// The command interpreter of a split window's remote-control server: the GET, REQUEST,
// DIS/DISPLAY, CG/CARTGROUP and LOG commands a remote sends, their replies, the remote's
// subscriptions, the permissions and the coordinator calls.
#pragma once

#include "splitdisplay/IRemoteCoordinator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RemoteControlServer;
class RemoteFeeds;
class SplitDisplayController;

class RemoteCommands {
public:
    // One command line taken apart: the first word, the second word (both upper-cased), the
    // rest with its ends' blanks removed, and that rest split at every comma (no quoting, no
    // trimming of the parts; none when the rest is empty).
    struct Line {
        std::string Verb;
        std::string Object;
        std::string ArgumentText;
        std::vector<std::string> Arguments;
        // Nothing followed the verb.
        bool NoAction = false;
    };
    static Line Parse(const std::string& text);

    // A numeric argument read whole (blanks at its ends, a sign, digits, a point), rounded to
    // the nearest whole number with halves to even; empty for a field holding anything else
    // ("1x", "", "START") and outside the 16-bit range.
    static std::optional<int16_t> Number16(const std::string& text);
    // Whether the line holds nothing past the first `read` arguments but, at most, one more
    // that is a whole number (the ",1" a remote may write after a break's date or a group's
    // number); traced when it holds more, which the command would drop unread.
    static bool NothingPast(const Line& line, std::size_t read);

    RemoteCommands(SplitDisplayController& window, RemoteControlServer& server, RemoteFeeds& feeds);
    ~RemoteCommands();
    RemoteCommands(const RemoteCommands&) = delete;
    RemoteCommands& operator=(const RemoteCommands&) = delete;

    // The coordinator the LOG and CG commands reach; null puts the profile's own back.
    void SetCoordinator(IRemoteCoordinator* coordinator);

    // Carries out one line from the remote with that connection reference; True when done.
    // Replies go to that remote only; a refusal is answered by the connection layer.
    bool ProcessRemoteMessage(const std::string& strMessage, int32_t SourceReference);

private:
    bool Display(const Line& line);
    bool Get(const Line& line, int32_t source);
    bool GetPlayer(const Line& line, int32_t source);
    bool GetCartGroups(const Line& line, int32_t source);
    bool GetCartGroupRanges(const Line& line, int32_t source);
    bool GetLog(const Line& line, int32_t source);
    bool OneOffLogItems(bool xml, int32_t source);
    bool Request(const Line& line, int32_t source);
    bool SendAllPlayerStatuses(int32_t source);
    bool CartGroup(const Line& line);
    bool Log(const Line& line, int32_t source);

    SplitDisplayController& m_window;
    RemoteControlServer& m_server;
    RemoteFeeds& m_feeds;
    std::unique_ptr<IRemoteCoordinator> m_splits;
    IRemoteCoordinator* m_coordinator = nullptr;
};
