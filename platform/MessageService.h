// Message boxes, questions and choosers that logic code shows, and notices: messages shown
// without waiting for anyone to close them. The program installs a Qt backend from a window
// folder; tests install a recording backend with chosen answers. Without a backend (a
// headless run) each message is written to stderr and the default answer is given.
//
// A box waits for its answer, and while it waits the handler that opened it waits too. What a
// peer, a timer or the hardware poll raises must hold none of them up (the link, the break, the
// next pass), so such warnings are notices, and a box asked for inside such a handler is shown
// as a notice too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace MessageService {

enum class Icon { None, Information, Exclamation, Question, Stop };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// The platform's answer codes.
enum Answer : int32_t { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    std::string Text;
    std::string Title;
    Icon IconKind = Icon::None;
    Buttons ButtonSet = Buttons::OK;
    // The answer whose button is the default one (Enter); 0 leaves it to the box (its first).
    int32_t DefaultButton = 0;
    // False for a notice, which waits for nobody.
    bool Modal = true;
    // What a notice is about: one notice a cause stands at a time.
    std::string Cause;
};

struct Choice {
    std::string Title;
    std::string Prompt;
    std::vector<std::string> Items;
    int32_t Suggested = 0; // 0-based index of the item offered first
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual int32_t Show(const Message& message) = 0;
    // Shows an OK message and returns at once; when the user closes it, the backend calls
    // NoticeClosed with its cause. A message of a cause whose notice still stands takes that
    // notice's place (the summary of the notices beyond the bound grows this way).
    virtual void ShowNotice(const Message& message) = 0;
    // Closes the notice of the cause as the user's closing it would; nothing where none stands.
    virtual void CloseNotice(const std::string& cause) = 0;
    // The 0-based index of the chosen item, -1 when the user cancelled.
    virtual int32_t Choose(const Choice& choice) = 0;
    // A line of text typed by the user; False when cancelled.
    virtual bool Input(const std::string& title, const std::string& prompt, std::string& text) = 0;
};

// The backend stays owned by the caller; nullptr returns to the headless default.
void SetBackend(Backend* backend);

// The answer given when nobody can be asked: Ok for OK and OKCancel, Yes for YesNo and
// YesNoCancel, Cancel for RetryCancel, Abort for AbortRetryIgnore. Never Retry: a caller
// that tries again while the answer is Retry would loop for ever with nobody to answer.
int32_t DefaultAnswer(Buttons buttons);

// Each request carries the program's title unless a title is given. Headless: the
// message goes to stderr; Show gives DefaultAnswer, Choose the suggested item (-1 when
// it is no item), Input False. Once the program is stopping (NestedEventLoops::Ending) no box
// is shown: the message goes to stderr and Show answers as the box's Escape would (No,
// Cancel, Abort, or OK for a box of OK alone), Choose -1 and Input False.
int32_t Show(const std::string& text, Buttons buttons, Icon icon, const std::string& title = "",
             int32_t defaultButton = 0);
int32_t Choose(const Choice& choice);
// text holds the proposed answer on the way in and the typed one on the way out.
bool Input(const std::string& title, const std::string& prompt, std::string& text);

// Shows an OK message without waiting for it: for what a peer, a timer or the hardware poll
// raises for the operator. While a notice of the cause stands, another of that cause is not
// shown (its caller has traced and logged it). Every other one reaches the operator: while
// fewer than MostStandingNotices stand it gets a notice of its own, and beyond them it joins
// one summary notice (cause SummaryCause) that lists them with their times, newest first,
// so that the screen stays bounded. Closing the summary closes every notice on screen, as the
// summary says: the operator who has read it clears the screen at once. True when it was
// shown. Headless: the message goes to stderr and stands for nothing.
bool Notice(const std::string& text, Icon icon, const std::string& cause, const std::string& title = "");
// Says something new in the notice of the cause where it still stands, in place (in its box, or
// in its line of the summary): a trouble that ended says so where the operator read of it. False,
// showing nothing, where none of the cause stands (the operator closed it).
bool UpdateNotice(const std::string& text, Icon icon, const std::string& cause,
                  const std::string& title = "");
// The backend's word that the user closed the notice of this cause.
void NoticeClosed(const std::string& cause);
// True while the cause has a notice of its own or a line in the summary.
bool NoticeStanding(const std::string& cause);
constexpr std::size_t MostStandingNotices = 10;
// The summary lists this many of the newest notices in full and counts the earlier ones, each
// written to stderr too (and its cause free to be shown again): a peer that finds ever new
// causes must neither grow the window beyond the screen nor the memory.
constexpr std::size_t MostNoticesListed = 6;
inline constexpr char SummaryCause[] = "MessageService::Summary";

// Marks a handler of input from outside (a peer's bytes, a timer's tick, the audio engine's
// pass) for as long as it lives. A box asked for in it, and not from a nested event loop run
// since (a box of the user's own, a wait), becomes a notice of its title and text; a question
// gets the answer its caller made the default, or DefaultAnswer when it named none of the
// box's buttons (or Retry, which nobody would stop). A choice or an input answers as
// headless. Every handler of outside input enters one, so that no box reached from it, however
// deep, holds it up.
class UnattendedScope {
public:
    UnattendedScope();
    ~UnattendedScope();
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;
};
// True inside an UnattendedScope at its own event-loop depth.
bool Unattended();

void ResetForTests();

// The text of the latest message shown through any backend (empty after ResetForTests), so
// that whoever finds a dialog stuck open can say what it last told the user.
const std::string& LastShownText();

struct InputRequest {
    std::string Title;
    std::string Prompt;
    std::string Proposed; // the text handed in
};

// Records every request and answers from queues the test fills (default answers when empty).
// Notices are recorded among the messages, Modal false, and stand until CloseNotices; the causes
// of those the program closes are recorded in order.
class RecordingBackend : public Backend {
public:
    std::vector<Message> Messages;
    std::vector<Choice> Choices;
    std::vector<InputRequest> Inputs;
    std::vector<int32_t> ShowAnswers;      // taken from the front; default: DefaultAnswer
    std::vector<int32_t> ChooseAnswers;    // taken from the front; default: the suggested item
    std::vector<std::string> InputAnswers; // taken from the front; default: cancelled
    std::vector<std::string> ClosedNotices;

    int32_t Show(const Message& message) override;
    void ShowNotice(const Message& message) override;
    void CloseNotice(const std::string& cause) override;
    int32_t Choose(const Choice& choice) override;
    bool Input(const std::string& title, const std::string& prompt, std::string& text) override;
    // The user closes every notice shown.
    void CloseNotices();
};

} // namespace MessageService
