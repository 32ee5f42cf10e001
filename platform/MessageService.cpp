// Message boxes, questions and choosers that logic code shows, through the installed backend.
#include "platform/MessageService.h"

#include "platform/AppInfo.h"
#include "platform/NestedEventLoops.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <set>

namespace MessageService {
namespace {

Backend* g_backend = nullptr;
std::string g_lastShownText;
// The causes of the notices on screen.
std::set<std::string> g_standingNotices;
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

int32_t Show(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
             int32_t defaultButton) {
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
        return DefaultAnswer(buttons);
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
    if (g_backend != nullptr && !Unattended()) {
        return g_backend->Choose(request);
    }
    WriteToStderr(request.Title, request.Prompt);
    return SuggestedOrCancel(request);
}

bool Input(const std::string& title, const std::string& prompt, std::string& text) {
    const std::string shownTitle = TitleOrProgram(title);
    if (g_backend != nullptr && !Unattended()) {
        return g_backend->Input(shownTitle, prompt, text);
    }
    WriteToStderr(shownTitle, prompt);
    return false;
}

bool Notice(const std::string& text, Icon icon, const std::string& cause, const std::string& title) {
    Message message = MessageShown(text, icon, title);
    message.Modal = false;
    message.Cause = cause;
    if (g_backend == nullptr) {
        WriteToStderr(message.Title, message.Text);
        return true;
    }
    if (g_standingNotices.count(cause) != 0) {
        return false;
    }
    // A peer that finds ever new causes must not cover the screen with notices.
    if (g_standingNotices.size() >= MostStandingNotices) {
        WriteToStderr(message.Title, message.Text);
        return false;
    }
    g_standingNotices.insert(cause);
    g_backend->ShowNotice(message);
    return true;
}

void NoticeClosed(const std::string& cause) {
    g_standingNotices.erase(cause);
}

bool NoticeStanding(const std::string& cause) {
    return g_standingNotices.count(cause) != 0;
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
