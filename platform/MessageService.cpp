// Message boxes, questions and choosers that logic code shows, through the installed backend.
#include "platform/MessageService.h"

#include "platform/AppInfo.h"
#include "platform/TextCodec.h"

#include <cstdio>

namespace MessageService {
namespace {

Backend* g_backend = nullptr;
std::string g_lastShownText;

std::string TitleOrProgram(const std::string& title) {
    return title.empty() ? AppInfo::Title() : title;
}

// A headless run has nobody to ask: the text goes where an operator reading the output
// of the process can see it.
void WriteToStderr(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", TextCodec::ToUtf8(title).c_str(), TextCodec::ToUtf8(text).c_str());
    std::fflush(stderr);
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
    Message message;
    message.Text = text;
    message.Title = TitleOrProgram(title);
    message.IconKind = icon;
    message.ButtonSet = buttons;
    message.DefaultButton = defaultButton;
    g_lastShownText = text;
    if (g_backend != nullptr) {
        return g_backend->Show(message);
    }
    WriteToStderr(message.Title, message.Text);
    return DefaultAnswer(buttons);
}

int32_t Choose(const Choice& choice) {
    Choice request = choice;
    request.Title = TitleOrProgram(choice.Title);
    if (g_backend != nullptr) {
        return g_backend->Choose(request);
    }
    WriteToStderr(request.Title, request.Prompt);
    return SuggestedOrCancel(request);
}

bool Input(const std::string& title, const std::string& prompt, std::string& text) {
    const std::string shownTitle = TitleOrProgram(title);
    if (g_backend != nullptr) {
        return g_backend->Input(shownTitle, prompt, text);
    }
    WriteToStderr(shownTitle, prompt);
    return false;
}

void ResetForTests() {
    g_backend = nullptr;
    g_lastShownText.clear();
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
