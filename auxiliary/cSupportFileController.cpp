/*
 * Takes a support file from the user's input to its upload or save. A make checks the input, hands
 * the contents to the generator, repeats the create while personal details are needed and
 * confirmed, offers the upload, and then has the generator finish. Meanwhile the generator calls
 * back here, and its events change the same state as the click handlers, with Notify telling the
 * widget. Stop sets a flag that the next progress event passes to the generator as Cancel. The
 * dates stay zero until Form_Load or SetDates gives them values.
 */
#include "auxiliary/cSupportFileController.h"

#include "coordinator/cSplits.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/Tools45_Common.h"
#include "foundation/twGeneral.h"
#include "platform/AppInfo.h"
#include "platform/BackgroundWriter.h"
#include "platform/BufferedLogWriter.h"
#include "platform/DateTimeHelper.h"
#include "platform/MessageService.h"
#include "playout/Playout.h"
#include "split/cSplit.h"

#include <chrono>
#include <cmath>

namespace {

using MessageService::Buttons;
using MessageService::Icon;

constexpr const char* kCompany = "Quillmarsh";
const std::string kClosingLines = "\n\nFor more information, please contact Quillmarsh Technical Support\n\n"
                                  "You will now be able to save the file to your local system";

void WarnOperator(const std::string& text) {
    MessageService::Show(text, Buttons::OK, Icon::Exclamation);
}

void Inform(const std::string& text) {
    MessageService::Show(text, Buttons::OK, Icon::Information);
}

} // namespace

// The generator is held by reference and called again from the destructor, so it must outlive this
// controller.
cSupportFileController::cSupportFileController(ISupportFileGenerator& generator) : m_generator(generator) {
    m_generator.SetEvents(this);
}

// Unhooks the events so that the generator cannot call a controller that is gone.
cSupportFileController::~cSupportFileController() {
    m_generator.SetEvents(nullptr);
}

void cSupportFileController::Form_Load() {
    m_state = State{};
    const PlatformDate today = std::floor(DateTimeHelper::Now());
    m_state.StartDate = today - 1;
    m_state.EndDate = today;
    chkAppLogFiles_Click(true);
}

// Drops the time of day, so that the day count in cmdMakeFile_Click is a whole number. It sends no
// notification, since the values come from the widget.
void cSupportFileController::SetDates(PlatformDate start, PlatformDate end) {
    m_state.StartDate = std::floor(start);
    m_state.EndDate = std::floor(end);
}

void cSupportFileController::chkAppLogFiles_Click(bool ticked) {
    m_state.AppLogFiles = ticked;
    ApplyCheckBoxRule();
    Notify();
}

// The dates follow both the tick and whether the box itself is enabled, so this has to run after
// either of them changes.
void cSupportFileController::ApplyCheckBoxRule() {
    m_state.DatesEnabled = m_state.AppLogFiles && m_state.AppLogFilesEnabled;
}

// Blanks matter for the test alone, and the ID goes in untrimmed: "123" gives "[TWL123]" and "
// 123" gives "[TWL 123]".
std::string cSupportFileController::SupportTag(const std::string& supportID) {
    return twGeneral::TrimBlanks(supportID).empty() ? "" : "[TWL" + supportID + "]";
}

std::string cSupportFileController::Title() {
    return AppInfo::ProductName() + " v" + std::to_string(AppInfo::VersionMajor()) + "." +
           std::to_string(AppInfo::VersionMinor()) + "." + std::to_string(AppInfo::VersionRevision()) +
           " Support File";
}

// The placeholder is looked for anywhere in the text, whatever its case, so words typed before or
// after it do not yet count as a reason.
bool cSupportFileController::ReasonGiven() const {
    return !twGeneral::TrimBlanks(m_state.Reason).empty() &&
           twGeneral::FindNoCase(m_state.Reason, kReasonPlaceholder) == std::string::npos;
}

// Window events run during a make, so a second click can arrive before the first returns;
// MakeEnabled, off while busy, turns it away. The checks come before any state of the make is set,
// so a refusal needs no tidying up.
void cSupportFileController::cmdMakeFile_Click() {
    if (!m_state.MakeEnabled) {
        return;
    }
    if (!ReasonGiven()) {
        WarnOperator("You must give a reason for this sending this Support File");
        m_state.FocusRequest = Focus::Reason;
        Notify();
        return;
    }
    // Every day's logs of every split go into the file: a range without end would make the
    // make run for minutes and the file too big to send.
    if (m_state.AppLogFiles && m_state.EndDate - m_state.StartDate + 1 > kMostDays) {
        // Both end days count: from day 100 to day 130 is 130 - 100 + 1 = 31 days and passes,
        // while day 131 makes 32 and is refused.
        WarnOperator(std::string(kMostDaysText) + ": choose an End Date at most " +
                     std::to_string(kMostDays - 1) + " days after the Start Date");
        return;
    }
    if (twGeneral::TrimBlanks(m_state.SupportID).empty()) {
        const std::string question =
            std::string("You should enter a Support ID from ") + kCompany +
            " Technical Support before you create this Support File.\nIf you do not have one, you should "
            "email " +
            AppInfo::SupportEmailAddress() +
            " and you will recieve a code by automated reply.\n\nDo you want to continue?";
        // An answer other than Yes ends the make and puts the focus on the ID box.
        if (MessageService::Show(question, Buttons::YesNo, Icon::Question, "", MessageService::No) !=
            MessageService::Yes) {
            m_state.FocusRequest = Focus::SupportID;
            Notify();
            return;
        }
    }

    // Both the stop and the error flag are cleared here, or a stop or failure from the previous
    // make would carry over into this one.
    m_isGenerating = true;
    m_stopRequested = false;
    m_createErrorSeen = false;
    SetPointer(true);
    ShowStatus("Preparing...");
    SetBusy(true);
    int32_t result = ISupportFileGenerator::CreateFailed;
    try {
        HandOver();
        result = CreateLoop();
        SetPointer(false);
        if (result == ISupportFileGenerator::CreateMade) {
            // A result of CreateNeedsPersonalDetails means the user closed the details dialog
            // without confirming, which needs no warning. A failure already reported through
            // CreateError is not reported twice.
            OfferUpload();
        } else if (result != ISupportFileGenerator::CreateNeedsPersonalDetails && !m_createErrorSeen) {
            // A generator that fails without saying why must not leave the user guessing.
            WarnOperator("Support File could not be created");
        }
    } catch (const std::exception& error) {
        twGeneral::ReportProblem("making the Support File", error.what(), false);
    }
    // Runs after a normal end and after a caught exception alike. It has to follow the upload and
    // the save, because the made file lives in the generator's folder only until the make
    // finishes.
    m_generator.Finish();
    HideStatus();
    m_isGenerating = false;
    SetBusy(false);
    SetPointer(false);
}

// Hands the buffered lines to the background writers first and then waits for those writers; in
// the other order, lines still in the buffer would be missed.
void cSupportFileController::BringFilesUpToDate() {
    BufferedLogWriter::HandAllToWriters();
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(BackgroundWriter::StopBoundMs());
    // A disk that takes the writes at once is waited for here; one that does not answer holds up
    // the make only, the window's events (the breaks, the peers) turning between short waits.
    while (!BackgroundWriter::AllWrittenWithin(ProcessEvents ? 10 : BackgroundWriter::StopBoundMs())) {
        // Without ProcessEvents the wait above has already used the whole bound, so one failed
        // wait is enough to give up. With it, each wait lasts 10 ms and the deadline decides.
        if (!ProcessEvents || std::chrono::steady_clock::now() >= end) {
            twGeneral::DebugLog("cSupportFileController: the disk has not taken every line and record held "
                                "beside the playout thread: the files are taken as they stand",
                                5, 0);
            return;
        }
        ProcessEvents();
    }
}

// Brings the files up to date before naming them, then starts the generator before giving it any
// contents. The registry key goes in regardless of the log box, and the application and split logs
// only when it is ticked.
void cSupportFileController::HandOver() {
    BringFilesUpToDate();
    m_generator.SetLineBreak("\r\n");
    m_generator.SetCfgFileSection(kCfgFileSection);
    m_generator.Initialise();
    m_generator.Begin();
    m_generator.SetSupportTag("");
    // The tag was emptied just above, so a blank ID leaves none behind from an earlier make.
    if (!twGeneral::TrimBlanks(m_state.SupportID).empty()) {
        m_generator.SetSupportTag(SupportTag(m_state.SupportID));
    }
    m_generator.SetTitle(Title());
    m_generator.SetReason(m_state.Reason);
    m_generator.AddRegistryKey(IniRegistryHelper::Hive::LocalMachine, "SOFTWARE\\Tarnwell");
    if (m_state.AppLogFiles) {
        for (const std::string& file : Tools45_Common::GetAppLogFiles(m_state.StartDate, m_state.EndDate)) {
            m_generator.AddFile(file);
        }
        if (Splits != nullptr) {
            for (const std::string& file : Splits->GetLogFiles(m_state.StartDate, m_state.EndDate, 7)) {
                m_generator.AddFile(file);
            }
        }
    }
    // These files do not depend on the log box or the dates, just on a playout system whose first
    // data folder is set.
    if (PlayoutSystem && !PlayoutSystem->DataFolder(1).empty()) {
        for (const std::string& file : PlayoutSystem->SupportFileList()) {
            m_generator.AddFile(file);
        }
    }
}

// Each confirmed edit of the details leads to another create. Cancelling the dialog returns
// CreateNeedsPersonalDetails to the caller, and any other result ends the loop at once.
int32_t cSupportFileController::CreateLoop() {
    while (true) {
        const int32_t result = m_generator.Create(true);
        if (result != ISupportFileGenerator::CreateNeedsPersonalDetails ||
            !m_generator.EditPersonalDetails(true, ButtonFaceColour)) {
            return result;
        }
    }
}

// Declining the upload goes straight to the save. Otherwise it uploads until a result ends the
// matter, retrying after corrected details and falling back to the save when the upload is given
// up.
void cSupportFileController::OfferUpload() {
    const std::string offer = std::string("Do you want to automatically upload this Support File to ") +
                              kCompany +
                              "?\n\nNote that you must be connected to the internet before clicking 'Yes'";
    if (MessageService::Show(offer, Buttons::YesNo, Icon::Question) != MessageService::Yes) {
        m_generator.Save();
        return;
    }
    // Stays empty when there are no splits or the first one is missing.
    std::string station;
    if (Splits != nullptr && Splits->Split(1) != nullptr) {
        station = Splits->Split(1)->SplitName;
    }
    SetPointer(true);
    while (true) {
        const int32_t result = m_generator.Upload(m_generator.SupportFileName(), station);
        bool askDetails = false;
        switch (result) {
        // These two results end the offer without a save and without a message from here.
        case 0:
        case 5:
            SetPointer(false);
            return;
        case 1:
            WarnOperator(
                "You can not upload a support file because a connection to the Internet could not be found." +
                kClosingLines);
            break;
        case 6:
            WarnOperator(
                "You can not upload a support file because the information could not be read to determine "
                "where "
                "to upload the Support File to." +
                kClosingLines);
            break;
        case 9:
            WarnOperator(std::string("You must enter a valid email address to send the support file to ") +
                         kCompany);
            askDetails = true;
            break;
        case 13:
            WarnOperator("You can not upload a support file because your email address has been blocked." +
                         kClosingLines);
            askDetails = true;
            break;
        case 14:
            WarnOperator("You can not upload a support file because your TWLUID has been blocked." +
                         kClosingLines);
            break;
        // Unlisted results add no message here but still lead to the save below.
        default:
            break;
        }
        // Results 9 and 13 get here with askDetails set. After a 9, confirming the dialog uploads
        // again with the new details, while cancelling it drops through to the save.
        if (askDetails && m_generator.EditPersonalDetails(true, ButtonFaceColour)) {
            continue;
        }
        SetPointer(false);
        m_generator.Save();
        return;
    }
}

// Nothing is interrupted here: the flag waits for the next progress event. A click during
// "Preparing..." therefore takes effect at the first CreateProgress. The flag stays set until
// another make begins.
void cSupportFileController::cmdStop_Click() {
    m_state.StopEnabled = false;
    m_stopRequested = true;
    m_state.StatusText = "Stopping...";
    Notify();
}

void cSupportFileController::cmdEditPerson_Click() {
    m_generator.EditPersonalDetails(true, ButtonFaceColour);
}

// False keeps the window open, since the make is still running on this controller further up the
// call stack.
bool cSupportFileController::QueryUnload(bool sessionEnding) {
    if (m_isGenerating && !sessionEnding) {
        WarnOperator("You cannot close this window while a support file is being generated/uploaded");
        return false;
    }
    return true;
}

void cSupportFileController::ShowStatus(const std::string& caption) {
    m_state.StatusText = caption;
    m_state.Progress = 0;
    m_state.StopEnabled = true;
    m_state.StatusVisible = true;
    Notify();
}

void cSupportFileController::HideStatus() {
    m_state.StatusVisible = false;
    m_state.StatusText.clear();
    m_state.Progress = 0;
    m_state.StopEnabled = true;
    Notify();
}

void cSupportFileController::SetBusy(bool busy) {
    m_state.MakeEnabled = !busy;
    m_state.EditPersonEnabled = !busy;
    m_state.AppLogFilesEnabled = !busy;
    m_state.FieldsEnabled = !busy;
    // Has to come after AppLogFilesEnabled is set, because the dates are derived from it.
    ApplyCheckBoxRule();
    Notify();
}

void cSupportFileController::SetPointer(bool hourglass) {
    if (Hourglass) {
        Hourglass(hourglass);
    }
}

// A focus request lives for one notification. Without the reset, each later change of state would
// pull the focus back to the same box.
void cSupportFileController::Notify() {
    if (Changed) {
        Changed();
    }
    m_state.FocusRequest = Focus::None;
}

void cSupportFileController::CreateStarted() {
    ShowStatus("Creating...");
}

// Events run before the flag is read, so a Stop click waiting in the queue cancels in this same
// call and not one step later.
void cSupportFileController::CreateProgress(float Value, bool& Cancel) {
    if (ProcessEvents) {
        ProcessEvents();
    }
    m_state.Progress = Value;
    Cancel = m_stopRequested;
    Notify();
}

void cSupportFileController::CreateFinished() {
    HideStatus();
}

// The flag tells cmdMakeFile_Click that the user has already seen the reason, which holds back its
// general warning.
void cSupportFileController::CreateError(int32_t, const std::string& Description) {
    m_createErrorSeen = true;
    twGeneral::ShowError("creating the Support File - " + Description, 0, false);
    HideStatus();
}

void cSupportFileController::UploadStarted() {
    ShowStatus("Sending...");
}

// Uses the same order as CreateProgress: events first, then the stop flag.
void cSupportFileController::UploadProgress(float Value, bool& Cancel) {
    if (ProcessEvents) {
        ProcessEvents();
    }
    m_state.Progress = Value;
    Cancel = m_stopRequested;
    Notify();
}

// The status goes first, so that "Sending..." is not left showing behind the message.
void cSupportFileController::UploadFinished() {
    HideStatus();
    Inform(std::string("Your Support File has been successfully sent to ") + kCompany);
}

void cSupportFileController::UploadError(int32_t, const std::string& Description) {
    twGeneral::ShowError("uploading the Support File - " + Description, 0, false);
    HideStatus();
}

// Cancel is written only on a No, and otherwise keeps the value the generator passed in. Warnings
// with other codes let the upload go on without a question.
void cSupportFileController::UploadWarning(int32_t Code, bool& Cancel) {
    if (Code != ISupportFileGenerator::WarningLargeFile) {
        return;
    }
    const std::string question =
        "Caution - this Support File is quite large and may take some time to send.\n\n"
        "Are you sure you want to continue?";
    if (MessageService::Show(question, Buttons::YesNo, Icon::Question) == MessageService::No) {
        Cancel = true;
    }
}

void cSupportFileController::SaveFinished(const std::string& Path) {
    Inform("Your Support File has been successfully saved to " + Path);
}

void cSupportFileController::SaveError(const std::string& Path, const std::string& Description) {
    Inform("There was a problem saving the Support File to " + Path +
           " and the Description of the error was:\n\n" + Description);
}
