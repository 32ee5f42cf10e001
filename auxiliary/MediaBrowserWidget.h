// Our media browser control: the media library's carts in a sortable table with a search box
// that narrows it as the operator types, three display modes, a preview of the selected cart,
// and the requests it raises for the window to pass on (send to the pad, edit, import, choose).
#pragma once

#include "auxiliary/MediaSearchFilter.h"
#include "auxiliary/MediaTableModel.h"
#include "playout/HDItem.h"
#include "playout/MediaItemList.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MediaLibrary;
class MediaPreview;
class DirectoryUser;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

class MediaBrowserWidget : public QWidget {
public:
    // The registry key (under HKEY_CURRENT_USER) of the settings stored under an application
    // and section name: "Software\<application>\<section>".
    static std::string SettingsKey(const std::string& application, const std::string& section);

    // preview may be null: the browser then offers no preview.
    explicit MediaBrowserWidget(MediaPreview* preview = nullptr, QWidget* parent = nullptr);
    ~MediaBrowserWidget() override;

    // ---- What the window sets and calls ----
    // The selected cart's reference ("" when none); setting it selects that cart, showing
    // every cart again when the search hid it. An unknown reference selects nothing.
    std::string HDReference() const;
    void SetHDReference(const std::string& reference);
    // 1 the full table at a fixed size, 2 the compact table at a fixed height, 3 the full
    // table at any size. Setting it raises ModeChanged with the new mode.
    int32_t DisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int32_t mode);
    // Options the window switches on: A shows the row of request buttons (send, edit,
    // import), B the preview button and bar.
    void SetOptionA(bool on);
    void SetOptionB(bool on);
    // Which of the edit and import requests anyone answers: the others' buttons and menu
    // items are disabled rather than doing nothing.
    void SetRequestsOffered(bool edit, bool import);
    void SetMediaLibrary(const std::shared_ptr<MediaLibrary>& library) { m_library = library; }
    void SetUser(const std::shared_ptr<DirectoryUser>& user) { m_user = user; }
    // Restores and stores the column widths, the sort and the display mode (SettingsKey).
    void LoadSettings(const std::string& application, const std::string& section);
    void SaveSettings(const std::string& application, const std::string& section) const;
    // Reads the library into the table and follows its change notifications from then on,
    // each changed cart read afresh; Terminate ends a preview, stops following and empties it.
    void Initialise();
    void Terminate();
    // Puts the focus in the search box.
    void Activate();
    // True while a preview plays; EndBusy ends it.
    bool Busy() const;
    void EndBusy();

    // ---- Requests, raised synchronously ----
    std::function<void(const MediaItemListPtr& items)> SendToPad;
    std::function<void(int32_t mode)> ModeChanged;
    std::function<void(int32_t mediaId)> EditItem;
    std::function<void(int32_t unused)> ImportItem;
    // The argument is the number of carts selected.
    std::function<void(int32_t count)> SelectionChanged;
    std::function<void(int32_t unused)> ItemChosen;

    // ---- Operator actions (the buttons, keys and menu call these) ----
    void SetSearchText(const std::string& text);
    // Every selected cart, in table order, to the pad.
    void SendSelectionToPad();
    void EditSelected();
    void ImportSelected();
    void ChooseSelected();
    // Plays the selected cart, or ends the preview when one plays.
    void TogglePreview();

    // The carts the table shows, in its order.
    std::vector<std::string> ShownReferences() const;
    QTableView& Table() const { return *m_table; }
    QProgressBar& PreviewBar() const { return *m_previewBar; }
    MediaSearchFilter& Filter() { return m_filter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<HDItemPtr> SelectedItems() const;
    HDItemPtr CurrentItem() const;
    void ShowContextMenu(const QPoint& where);
    void ShowPreviewState();
    void ApplyModeToColumns();
    void StopFollowingLibrary();

    MediaPreview* m_preview;
    std::shared_ptr<MediaLibrary> m_library;
    std::shared_ptr<DirectoryUser> m_user;
    MediaTableModel m_model;
    MediaSearchFilter m_filter;
    int32_t m_displayMode = 2;
    int32_t m_previewHandler = 0;
    // The library whose changes the table follows, and the id of its handler.
    std::shared_ptr<MediaLibrary> m_followedLibrary;
    int32_t m_libraryHandler = 0;
    bool m_optionA = false;
    bool m_optionB = false;
    std::string m_pendingReference;
    QLineEdit* m_search = nullptr;
    QComboBox* m_mode = nullptr;
    QTableView* m_table = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_importButton = nullptr;
    bool m_editOffered = true;
    bool m_importOffered = true;
    QPushButton* m_previewButton = nullptr;
    QProgressBar* m_previewBar = nullptr;
};
