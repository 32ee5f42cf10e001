/*
 * Holds the state behind a small browser window: switches, toolbar keys and view events come in,
 * and m_bars tells the window what to show. Page work goes through the IWebView, and file work
 * happens here. Navigate notes the local file it opens, NavigationComplete notes the address now
 * shown, and a save goes ahead only when both name the same file. EditSaveEnabled is more than a
 * button's state, as it also decides whether QueryClose asks about saving. Load comes before
 * navigation, which is ignored until then.
 */
#include "auxiliary/QuickWebBrowser.h"

#include "foundation/twGeneral.h"
#include "platform/FileHelper.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace {

// The cast to unsigned char in the lambda's parameter is needed because std::tolower is undefined
// for negative values, which bytes of accented letters can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Only a reference is kept, so the view must outlive this object.
QuickWebBrowser::QuickWebBrowser(IWebView& view) : m_view(view) {}

// Starts from a clean state: switches, bars and both remembered addresses are reset. The file
// names for the save-copy action and its chooser are kept.
void QuickWebBrowser::Load() {
    m_editable = false;
    m_loaded = true;
    m_emailable = false;
    m_printable = false;
    m_bars = QuickWebBrowserBars{};
    m_bars.DocumentBarWidth = 495;
    m_bars.DocumentBarVisible = false;
    m_currentAddress.clear();
    m_navigatedFile.clear();
    m_view.Reset();
}

// The switches and bars keep their values until the next Load resets them.
void QuickWebBrowser::Unload() {
    m_loaded = false;
    m_view.Reset();
}

void QuickWebBrowser::SetEditable(bool on) {
    m_editable = on;
    if (!m_loaded) {
        return;
    }
    m_bars.Band2Visible = m_editable || m_emailable;
    m_bars.EditBarVisible = m_editable;
    // Turning editing off also ends the question on closing. Turning it on does not enable Save;
    // ContentChanged does that at the first edit.
    if (!m_editable) {
        m_bars.EditSaveEnabled = false;
    }
}

void QuickWebBrowser::SetEmailable(bool on) {
    m_emailable = on;
    if (!m_loaded) {
        return;
    }
    m_bars.Band2Visible = m_emailable || m_editable;
    // Mail and print share this bar, so turning mail off leaves it visible while printing is on.
    m_bars.DocumentBarVisible = m_emailable || m_printable;
    if (!m_emailable) {
        // Turning it on again enables nothing: the buttons stay as they were left.
        m_bars.EmailEnabled = false;
        m_bars.DocumentSaveEnabled = false;
    }
}

void QuickWebBrowser::SetPrintable(bool on) {
    m_printable = on;
    if (!m_loaded) {
        Load();
    }
    ApplySwitches();
    m_bars.PrintVisible = m_printable;
    m_bars.DocumentBarWidth = 975;
}

void QuickWebBrowser::ApplySwitches() {
    m_bars.Band2Visible = m_editable || m_emailable || m_printable;
    m_bars.DocumentBarVisible = m_emailable || m_printable;
}

bool QuickWebBrowser::IsLocalAddress(const std::string& address) {
    // A drive path is known by the colon at its second character, as in "C:\page.htm". A web
    // address has a letter there and falls through to the tests below.
    if (address.rfind("\\\\", 0) == 0 || (address.size() >= 2 && address[1] == ':')) {
        return true;
    }
    return address.rfind("/", 0) == 0 || Lower(address).rfind("file:", 0) == 0;
}

std::string QuickWebBrowser::LocalPath(const std::string& address) {
    QString path = TextCodec::ToQString(address);
    if (Lower(address).rfind("file:", 0) == 0) {
        path = QUrl(path).toLocalFile();
    }
    const QFileInfo info(path);
    // Resolves links and ".." so that two spellings of one file compare equal when saving. It is
    // empty for a file that does not exist, and the absolute path then stands in.
    const QString canonical = info.canonicalFilePath();
    return TextCodec::FromQString(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

void QuickWebBrowser::Navigate(const std::string& caption, const std::string& URL,
                               const std::string& PostHeaders) {
    if (!m_loaded) {
        return;
    }
    m_bars.Caption = caption;
    m_bars.Band2Width = EditBarWidth + 90;
    const bool local = IsLocalAddress(URL);
    m_bars.EditEnabled = local;
    if (!local) {
        // With no file remembered, SaveEditedPage refuses to write, so a web page cannot be saved
        // over the local file opened before it.
        m_navigatedFile.clear();
        m_view.Navigate(URL, PostHeaders, FormHeader);
        return;
    }
    m_navigatedFile = LocalPath(URL);
    // A missing or empty file shows the line in its place; viewing never creates or changes
    // a file, so the line is not written into it.
    if (FileHelper::FileLength(m_navigatedFile) <= 0) {
        m_view.ShowNothing(URL, NothingText);
        return;
    }
    m_view.Navigate(URL, PostHeaders, FormHeader);
}

void QuickWebBrowser::ContentChanged() {
    // Changes reported while editing is off do not enable Save, so they cause no question on
    // closing.
    if (m_editable) {
        m_bars.EditSaveEnabled = true;
    }
}

void QuickWebBrowser::NavigationComplete(const std::string& address) {
    // This may differ from the address given to Navigate, as when the user follows a link.
    m_currentAddress = address;
}

bool QuickWebBrowser::SaveEditedPage() {
    const std::string extension = Lower(FileHelper::FileExtension(m_currentAddress));
    std::string content;
    if (extension == "txt") {
        content = m_view.DocumentText();
    } else if (extension == "html" || extension == "htm") {
        content = m_view.PageToSave();
    } else {
        // Other file types are not written, and the call counts as a success, so it does not hold
        // up closing.
        m_bars.EditSaveEnabled = false;
        return true;
    }
    // Only the file that was opened may be written, and only while it is still the page
    // shown: a followed link must never turn Save into a write to another file.
    const std::string target = IsLocalAddress(m_currentAddress) ? LocalPath(m_currentAddress) : "";
    // The empty test is needed on its own: after a web page m_navigatedFile is empty too, and the
    // two would compare equal.
    if (target.empty() || target != m_navigatedFile) {
        twGeneral::ReportProblem("saving the file to " + m_currentAddress,
                                 "the page shown is not the file that was opened for editing", false);
        return false;
    }
    std::string error;
    // On failure EditSaveEnabled stays on, so the user can try again and closing still asks.
    if (!FileHelper::WriteWholeFile(target, content, &error)) {
        twGeneral::ReportProblem("saving the file to " + m_currentAddress, error, false);
        return false;
    }
    m_bars.EditSaveEnabled = false;
    return true;
}

bool QuickWebBrowser::EditToolbarButton(const std::string& key, bool pressed) {
    // Only a failed save gives False; "edit" and unknown keys give True. The pressed state matters
    // to "edit" alone.
    const std::string button = Lower(key);
    if (button == "save") {
        return SaveEditedPage();
    }
    if (button == "edit") {
        m_view.SetEditMode(pressed);
    }
    return true;
}

void QuickWebBrowser::DocumentToolbarButton(const std::string& key) {
    if (key == "print") {
        m_view.PrintDocument(true);
        return;
    }
    if (key != "save") {
        return;
    }
    // A copy is offered, so a cancelled choice leaves sSaveFilename as it was. An accepted name is
    // kept even when the copying fails, and is offered next time.
    std::string chosen = sSaveFilename;
    if (!ChooseSaveFile || !ChooseSaveFile(chosen) || chosen.empty()) {
        return;
    }
    sSaveFilename = chosen;
    std::string content;
    std::string error;
    // A failed read skips the write, so the chosen file is not overwritten with nothing.
    if (!FileHelper::ReadWholeFile(sSourceFilename, content, &error) ||
        !FileHelper::WriteWholeFile(chosen, content, &error)) {
        twGeneral::ReportProblem("copying " + sSourceFilename + " to " + chosen, error, false);
    }
}

bool QuickWebBrowser::QueryClose() {
    if (!m_bars.EditSaveEnabled) {
        return true;
    }
    const int32_t answer =
        MessageService::Show("Do you want to save your changes?", MessageService::Buttons::YesNoCancel,
                             MessageService::Icon::Question);
    if (answer == MessageService::Cancel) {
        return false;
    }
    if (answer == MessageService::Yes) {
        // A save that failed keeps the window, so the edits are not lost with it.
        return SaveEditedPage();
    }
    // The answer No ends here: the window may close and the edits are dropped.
    return true;
}
