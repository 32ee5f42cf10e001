// The rules of the "Create Support File" window without its widgets: the checks before a
// make, the order in which the make hands its contents to the generator, the create loop, the
// upload offer and its result table, the answers to the generator's events, and the busy
// rules. The widget shows State and forwards the user's input here.
#pragma once

#include "auxiliary/ISupportFileGenerator.h"
#include "platform/SDate.h"

#include <cstdint>
#include <functional>
#include <string>

class cSupportFileController : public ISupportFileGeneratorEvents {
public:
    static constexpr const char* kCaption = "Create Support File";
    static constexpr const char* kReasonPlaceholder =
        "<Enter the reason you are sending this file to Quillmarsh>";
    static constexpr const char* kCfgFileSection = "lumoranetv3";
    // The most days of logs one Support File carries, and what the window says of it.
    static constexpr int32_t kMostDays = 31;
    static constexpr const char* kMostDaysText = "A Support File carries the logs of at most 31 days";

    enum class Focus { None, Reason, SupportID };

    // What the window shows; the widget copies it after every Changed.
    struct State {
        std::string Reason = kReasonPlaceholder;
        std::string SupportID;
        bool AppLogFiles = true;
        PlatformDate StartDate = 0;
        PlatformDate EndDate = 0;

        bool StatusVisible = false;
        std::string StatusText;
        float Progress = 0;
        bool StopEnabled = true;
        bool MakeEnabled = true;
        bool EditPersonEnabled = true;
        bool AppLogFilesEnabled = true;
        bool DatesEnabled = true;
        bool FieldsEnabled = true; // the ID and reason boxes and both frames
        Focus FocusRequest = Focus::None;
    };

    explicit cSupportFileController(ISupportFileGenerator& generator);
    ~cSupportFileController() override;

    // The window's state when it opens: the placeholder reason, the box ticked, yesterday to today.
    void Form_Load();
    const State& Current() const { return m_state; }
    bool IsGenerating() const { return m_isGenerating; }
    bool StopRequested() const { return m_stopRequested; }

    // Input the widget forwards.
    void SetReason(const std::string& reason) { m_state.Reason = reason; }
    void SetSupportID(const std::string& id) { m_state.SupportID = id; }
    void SetDates(PlatformDate start, PlatformDate end);
    void chkAppLogFiles_Click(bool ticked);
    void cmdMakeFile_Click();
    void cmdStop_Click();
    void cmdEditPerson_Click();
    // The close box or Escape: False (after the warning) while a make runs. A close because
    // the session ends is never refused.
    bool QueryUnload(bool sessionEnding);

    // "[TWL" + the ID as typed + "]", empty for a blank ID.
    static std::string SupportTag(const std::string& supportID);
    // "<product> v<major>.<minor>.<revision> Support File".
    static std::string Title();

    // Told after each change of State.
    std::function<void()> Changed;
    // Lets pending window events run (during a make and an upload, so the window redraws and
    // Stop and the close box answer).
    std::function<void()> ProcessEvents;
    // The hourglass pointer on or off.
    std::function<void(bool)> Hourglass;
    // The system's button-face colour, handed to the personal-details dialog.
    uint32_t ButtonFaceColour = 0xF0F0F0;

    // ISupportFileGeneratorEvents
    void CreateStarted() override;
    void CreateProgress(float Value, bool& Cancel) override;
    void CreateFinished() override;
    void CreateError(int32_t Number, const std::string& Description) override;
    void UploadStarted() override;
    void UploadProgress(float Value, bool& Cancel) override;
    void UploadFinished() override;
    void UploadError(int32_t Number, const std::string& Description) override;
    void UploadWarning(int32_t Code, bool& Cancel) override;
    void SaveFinished(const std::string& Path) override;
    void SaveError(const std::string& Path, const std::string& Description) override;

private:
    bool ReasonGiven() const;
    void ShowStatus(const std::string& caption);
    void HideStatus();
    void ApplyCheckBoxRule();
    void SetBusy(bool busy);
    void HandOver();
    // Has what the writers beside the playout thread still hold (the logs' lines, the play and
    // reconcile records) written into the files the make takes, the window's events turning
    // meanwhile, within the bound a stop waits for a disk.
    void BringFilesUpToDate();
    int32_t CreateLoop();
    void OfferUpload();
    void SetPointer(bool hourglass);
    void Notify();

    ISupportFileGenerator& m_generator;
    State m_state;
    bool m_isGenerating = false;
    bool m_stopRequested = false;
    bool m_createErrorSeen = false;
};
