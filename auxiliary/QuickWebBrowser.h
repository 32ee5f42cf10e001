// The quick web browser's rules: the three switches and the toolbars they show, navigation
// with its post data, the edit toolbar's save of a local text or HTML file, the document
// toolbar's print and save-copy, and the question on closing. The window frmQuickWebBrowser
// shows the state and forwards its events here.
#pragma once

#include "auxiliary/IWebView.h"

#include <cstdint>
#include <functional>
#include <string>

// What the window's tool strip shows.
struct QuickWebBrowserBars {
    std::string Caption; // band 1
    bool Band2Visible = false;
    int32_t Band2Width = 0; // twips
    bool DocumentBarVisible = false;
    int32_t DocumentBarWidth = 495; // twips
    bool PrintVisible = true;
    bool EmailEnabled = true;
    bool DocumentSaveEnabled = true;
    bool EditBarVisible = true;
    bool EditSaveEnabled = true;
    bool EditEnabled = true;
};

class QuickWebBrowser {
public:
    static constexpr int32_t EditBarWidth = 800;
    static constexpr const char* NothingText = "There is nothing in this document";
    static constexpr const char* FormHeader = "Content-Type: application/x-www-form-urlencoded\r\n";

    explicit QuickWebBrowser(IWebView& view);

    // Held for callers; the save-copy action offers sSaveFilename and copies sSourceFilename.
    std::string sEmailAddress;
    std::string sSaveFilename;
    std::string sSourceFilename;
    // Asks for the file the save-copy action writes: the offered name in, the chosen name
    // out; False when cancelled. Unset: the action ends as if cancelled.
    std::function<bool(std::string& fileName)> ChooseSaveFile;

    void Load();
    void Unload();
    bool Loaded() const { return m_loaded; }

    bool Editable() const { return m_editable; }
    bool Emailable() const { return m_emailable; }
    bool Printable() const { return m_printable; }
    void SetEditable(bool on);
    void SetEmailable(bool on);
    // Loads the window first when it is not loaded, which turns every switch off again.
    void SetPrintable(bool on);

    void Navigate(const std::string& caption, const std::string& URL, const std::string& PostHeaders);

    // The view's events.
    void ContentChanged();
    void NavigationComplete(const std::string& address);
    const std::string& CurrentAddress() const { return m_currentAddress; }

    // The edit toolbar: "save" and "edit" (the key in any case); False when a save failed.
    bool EditToolbarButton(const std::string& key, bool pressed = false);
    // The document toolbar: "print", "save", "email" (the key exactly).
    void DocumentToolbarButton(const std::string& key);

    // Closing: True when the window may close (after saving when the user said Yes and the
    // save worked).
    bool QueryClose();

    const QuickWebBrowserBars& Bars() const { return m_bars; }

    // A local address: a file path (absolute, or the Windows forms "\\host" and "C:"), or a
    // file: URL.
    static bool IsLocalAddress(const std::string& address);
    // The file a local address names, as a canonical path when it exists.
    static std::string LocalPath(const std::string& address);

private:
    void ApplySwitches();
    bool SaveEditedPage();

    IWebView& m_view;
    bool m_loaded = false;
    bool m_editable = false;
    bool m_emailable = false;
    bool m_printable = false;
    std::string m_currentAddress;
    // The canonical file the last local navigation opened: the only file a save may write.
    std::string m_navigatedFile;
    QuickWebBrowserBars m_bars;
};
