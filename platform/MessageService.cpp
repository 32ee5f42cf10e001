// Message boxes, questions and choosers that logic code shows, through the installed backend.
#include "platform/MessageService.h"

#include "platform/AppInfo.h"
#include "platform/DateTimeHelper.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace MessageService {
namespace {

Backend* g_backend = nullptr;
std::string g_lastShownText;
// The causes of the notices on screen in boxes of their own.
std::set<std::string> g_standingNotices;
// A notice beyond the bound: a line of the summary until the summary is closed.
struct HeldNotice {
    std::string Cause;
    std::string Line;
    Icon IconKind = Icon::None;
};
// The newest MostNoticesListed, oldest first.
std::vector<HeldNotice> g_heldNotices;
// The summary's notices that no longer have a line in it.
std::size_t g_earlierHeld = 0;
// The event-loop depth at which each unattended scope now living was entered, innermost last.
std::vector<int> g_unattendedDepths;

std::string TitleOrProgram(const std::string& title) {
    return title.empty() ? AppInfo::Title() : title;
}

// A headless run has nobody to ask: the text goes where an operator reading the output
// of the process can see it.
void WriteToStderr(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", TextCodec::ToUtf8(title).c_str(), TextCodec::ToUtf8(text).c_str());
    std::fflush(stderr);
}

// The message with the program's title unless it has its own, its text kept as the latest shown.
Message MessageShown(const std::string& text, Icon icon, const std::string& title) {
    Message message;
    message.Text = text;
    message.Title = TitleOrProgram(title);
    message.IconKind = icon;
    g_lastShownText = text;
    return message;
}

int32_t SuggestedOrCancel(const Choice& choice) {
    if (choice.Suggested >= 0 && static_cast<std::size_t>(choice.Suggested) < choice.Items.size()) {
        return choice.Suggested;
    }
    return -1;
}

bool HasButton(Buttons buttons, int32_t answer) {
    switch (buttons) {
    case Buttons::OK:
        return answer == Ok;
    case Buttons::OKCancel:
        return answer == Ok || answer == Cancel;
    case Buttons::YesNo:
        return answer == Yes || answer == No;
    case Buttons::YesNoCancel:
        return answer == Yes || answer == No || answer == Cancel;
    case Buttons::RetryCancel:
        return answer == Retry || answer == Cancel;
    case Buttons::AbortRetryIgnore:
        return answer == Abort || answer == Retry || answer == Ignore;
    }
    return false;
}

// What Enter would have chosen: the caller knows which answer is safe when nobody reads the
// question (No to "Quit?"), the box type does not. Retry is never given, for the reason
// DefaultAnswer gives.
int32_t UnattendedAnswer(Buttons buttons, int32_t defaultButton) {
    if (defaultButton != Retry && HasButton(buttons, defaultButton)) {
        return defaultButton;
    }
    return DefaultAnswer(buttons);
}

// How much a notice asks of the operator, for the summary's icon.
int Weight(Icon icon) {
    switch (icon) {
    case Icon::Stop:
        return 4;
    case Icon::Exclamation:
        return 3;
    case Icon::Question:
        return 2;
    case Icon::Information:
        return 1;
    case Icon::None:
        break;
    }
    return 0;
}

// The summary of the held notices: the newest first, each with the time it came, the earlier
// ones counted; its icon that of the weightiest among those listed.
Message SummaryNotice() {
    Message summary;
    summary.Title = AppInfo::Title();
    summary.Modal = false;
    summary.Cause = SummaryCause;
    const std::size_t count = g_heldNotices.size() + g_earlierHeld;
    summary.Text = count == 1 ? std::string("1 further message came while ")
                              : std::to_string(count) + " further messages came while ";
    summary.Text += std::to_string(MostStandingNotices) + " stood on screen";
    summary.Text += count == 1 ? ":" : ", newest first:";
    for (auto held = g_heldNotices.rbegin(); held != g_heldNotices.rend(); ++held) {
        if (Weight(held->IconKind) > Weight(summary.IconKind)) {
            summary.IconKind = held->IconKind;
        }
        summary.Text += "\n\n" + held->Line;
    }
    if (g_earlierHeld != 0) {
        summary.Text += "\n\n... and " + std::to_string(g_earlierHeld) +
                        (g_earlierHeld == 1 ? " earlier one" : " earlier ones") +
                        ", written to standard error.";
    }
    summary.Text += "\n\nClosing this message closes every message on screen.";
    return summary;
}

// The summary's entry of a notice: its time, its title when it has its own, and its text whole,
// each of its lines on a line of its own (a list of breaks or of files stays a list), its blank
// lines closed up so that the notices stand apart from each other by the blank lines between
// them.
std::string SummaryLine(const Message& message) {
    std::string line = DateTimeHelper::SecondsToText(DateTimeHelper::NowSD().Seconds, 2) + "  ";
    if (message.Title != AppInfo::Title()) {
        line += message.Title + ": ";
    }
    bool breaking = false;
    for (const char character : message.Text) {
        if (character == '\r' || character == '\n') {
            breaking = true;
            continue;
        }
        if (breaking) {
            // Blanks before a line break say nothing.
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            line += '\n';
        }
        breaking = false;
        line += character;
    }
    return line;
}

} // namespace

void SetBackend(Backend* backend) {
    g_backend = backend;
}

int32_t DefaultAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::OK:
    case Buttons::OKCancel:
        return Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Yes;
    // Retrying with nobody to fix the cause would only repeat the failure, for ever in a
    // caller that retries while the answer is Retry.
    case Buttons::RetryCancel:
        return Cancel;
    case Buttons::AbortRetryIgnore:
        return Abort;
    }
    return Ok;
}

namespace {

// What a box's Escape answers: what the operator who closed it unread would have answered.
int32_t StoppingAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::OK:
        return Ok;
    case Buttons::YesNo:
        return No;
    case Buttons::OKCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel:
        return Cancel;
    case Buttons::AbortRetryIgnore:
        return Abort;
    }
    return Ok;
}

} // namespace

int32_t Show(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
             int32_t defaultButton) {
    if (NestedEventLoops::Ending()) {
        // The program is stopping and no box could wait for an answer: what the code below
        // asks is answered as the box's Escape would answer it, and the text is kept.
        const std::string shownTitle = TitleOrProgram(title);
        g_lastShownText = text;
        WriteToStderr(shownTitle, text);
        return StoppingAnswer(buttons);
    }
    if (Unattended()) {
        // Nobody is there to answer: the message is shown as a notice, a question answered
        // as a headless run answers it.
        const std::string shownTitle = TitleOrProgram(title);
        if (buttons == Buttons::OK) {
            Notice(text, icon, shownTitle + "|" + text, shownTitle);
        } else {
            g_lastShownText = text;
            WriteToStderr(shownTitle, text);
        }
        return UnattendedAnswer(buttons, defaultButton);
    }
    Message message = MessageShown(text, icon, title);
    message.ButtonSet = buttons;
    message.DefaultButton = defaultButton;
    if (g_backend != nullptr) {
        return g_backend->Show(message);
    }
    WriteToStderr(message.Title, message.Text);
    return DefaultAnswer(buttons);
}

int32_t Choose(const Choice& choice) {
    Choice request = choice;
    request.Title = TitleOrProgram(choice.Title);
    if (NestedEventLoops::Ending()) {
        WriteToStderr(request.Title, request.Prompt);
        return -1;
    }
    if (g_backend != nullptr && !Unattended()) {
        return g_backend->Choose(request);
    }
    WriteToStderr(request.Title, request.Prompt);
    return SuggestedOrCancel(request);
}

bool Input(const std::string& title, const std::string& prompt, std::string& text) {
    const std::string shownTitle = TitleOrProgram(title);
    if (g_backend != nullptr && !Unattended() && !NestedEventLoops::Ending()) {
        return g_backend->Input(shownTitle, prompt, text);
    }
    WriteToStderr(shownTitle, prompt);
    return false;
}

namespace {

// A notice's message: one that waits for nobody, of its cause.
Message NoticeShown(const std::string& text, Icon icon, const std::string& cause, const std::string& title) {
    Message message = MessageShown(text, icon, title);
    message.Modal = false;
    message.Cause = cause;
    return message;
}

} // namespace

bool Notice(const std::string& text, Icon icon, const std::string& cause, const std::string& title) {
    const Message message = NoticeShown(text, icon, cause, title);
    if (g_backend == nullptr) {
        WriteToStderr(message.Title, message.Text);
        return true;
    }
    if (NoticeStanding(cause)) {
        return false;
    }
    if (g_standingNotices.size() < MostStandingNotices) {
        g_standingNotices.insert(cause);
        g_backend->ShowNotice(message);
        return true;
    }
    // A peer that finds ever new causes must not cover the screen with notices, nor may any
    // of them go unseen: beyond the bound they share one notice.
    WriteToStderr(message.Title, message.Text);
    g_heldNotices.push_back(HeldNotice{cause, SummaryLine(message), icon});
    if (g_heldNotices.size() > MostNoticesListed) {
        // Counted from now on; its cause may be shown again.
        g_heldNotices.erase(g_heldNotices.begin());
        ++g_earlierHeld;
    }
    g_backend->ShowNotice(SummaryNotice());
    return true;
}

bool UpdateNotice(const std::string& text, Icon icon, const std::string& cause, const std::string& title) {
    // Only a backend's notices stand.
    if (g_backend == nullptr || !NoticeStanding(cause)) {
        return false;
    }
    const Message message = NoticeShown(text, icon, cause, title);
    if (g_standingNotices.count(cause) != 0) {
        // The backend puts a notice of a cause that stands in that notice's place.
        g_backend->ShowNotice(message);
        return true;
    }
    for (HeldNotice& held : g_heldNotices) {
        if (held.Cause == cause) {
            held.Line = SummaryLine(message);
            held.IconKind = icon;
        }
    }
    g_backend->ShowNotice(SummaryNotice());
    return true;
}

void NoticeClosed(const std::string& cause) {
    if (cause == SummaryCause) {
        g_heldNotices.clear();
        g_earlierHeld = 0;
        // The summary says that closing it closes them all: each notice the summary stood beside
        // goes with it, its cause free to be shown again.
        const std::set<std::string> standing = std::exchange(g_standingNotices, {});
        if (g_backend != nullptr) {
            for (const std::string& closed : standing) {
                g_backend->CloseNotice(closed);
            }
        }
        return;
    }
    g_standingNotices.erase(cause);
    std::erase_if(g_heldNotices, [&cause](const HeldNotice& held) { return held.Cause == cause; });
}

bool NoticeStanding(const std::string& cause) {
    return g_standingNotices.count(cause) != 0 ||
           std::any_of(g_heldNotices.begin(), g_heldNotices.end(),
                       [&cause](const HeldNotice& held) { return held.Cause == cause; });
}

UnattendedScope::UnattendedScope() {
    g_unattendedDepths.push_back(NestedEventLoops::Depth());
}

UnattendedScope::~UnattendedScope() {
    g_unattendedDepths.pop_back();
}

bool Unattended() {
    // A nested loop run since the handler began (a wait, a box of the user's own) handles
    // events of its own, the user's clicks among them; a handler of outside input among
    // those enters a scope of its own.
    return !g_unattendedDepths.empty() && g_unattendedDepths.back() == NestedEventLoops::Depth();
}

void ResetForTests() {
    g_backend = nullptr;
    g_lastShownText.clear();
    g_standingNotices.clear();
    g_heldNotices.clear();
    g_earlierHeld = 0;
}

const std::string& LastShownText() {
    return g_lastShownText;
}

int32_t RecordingBackend::Show(const Message& message) {
    Messages.push_back(message);
    if (ShowAnswers.empty()) {
        return DefaultAnswer(message.ButtonSet);
    }
    const int32_t answer = ShowAnswers.front();
    ShowAnswers.erase(ShowAnswers.begin());
    return answer;
}

void RecordingBackend::ShowNotice(const Message& message) {
    Messages.push_back(message);
}

void RecordingBackend::CloseNotice(const std::string& cause) {
    ClosedNotices.push_back(cause);
}

void RecordingBackend::CloseNotices() {
    for (const Message& message : Messages) {
        if (!message.Modal) {
            NoticeClosed(message.Cause);
        }
    }
}

int32_t RecordingBackend::Choose(const Choice& choice) {
    Choices.push_back(choice);
    if (ChooseAnswers.empty()) {
        return SuggestedOrCancel(choice);
    }
    const int32_t answer = ChooseAnswers.front();
    ChooseAnswers.erase(ChooseAnswers.begin());
    return answer;
}

bool RecordingBackend::Input(const std::string& title, const std::string& prompt, std::string& text) {
    Inputs.push_back(InputRequest{title, prompt, text});
    if (InputAnswers.empty()) {
        return false;
    }
    text = InputAnswers.front();
    InputAnswers.erase(InputAnswers.begin());
    return true;
}

} // namespace MessageService
