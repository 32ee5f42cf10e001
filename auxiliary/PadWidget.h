// Our cart pad control: the carts the operator collected from the media browser as a column
// of buttons (number, title, length), each dragged onto a break or clicked to preview, and a
// browse button that asks the window for a further cart.
#pragma once

#include "playout/HDItem.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DirectoryUser;
class MediaLibrary;
class MediaPreview;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

class PadWidget : public QWidget {
public:
    // preview may be null: the pad then plays nothing.
    explicit PadWidget(MediaPreview* preview = nullptr, QWidget* parent = nullptr);
    ~PadWidget() override;

    void SetMediaLibrary(const std::shared_ptr<MediaLibrary>& library) { m_library = library; }
    void SetUser(const std::shared_ptr<DirectoryUser>& user) { m_user = user; }

    // Collects an item; with showNow False it shows at the next CompleteAdd, so that a batch
    // is laid out once. A null item is ignored.
    void AddItem(const HDItemPtr& item, bool showNow);
    // Shows the items collected since the last call, below those already there.
    void CompleteAdd();
    // Brings the first item of the last batch into view and marks it.
    void FinishAdd();

    // The browse request: the text holds a cart number when the operator chose one and is
    // left as it was otherwise.
    std::function<void(std::string& reference)> BrowseForCart;
    // Asks through BrowseForCart and adds the cart it names, when the library has it.
    void Browse();

    // The references on the pad, top to bottom, and the one marked ("" for none).
    std::vector<std::string> References() const;
    std::string MarkedReference() const;
    // Clicks the button of position (0-based): the preview of its cart starts, or stops
    // when it plays already.
    void ClickButton(int32_t position);
    // The media item text a drag of the button at position carries; "" outside the pad.
    std::string DragText(int32_t position) const;
    QWidget& Button(int32_t position) const;
    QProgressBar& PreviewBar() const { return *m_previewBar; }

private:
    class PadButton;

    void Mark(int32_t position);
    void ShowPreviewState();

    MediaPreview* m_preview;
    std::shared_ptr<MediaLibrary> m_library;
    std::shared_ptr<DirectoryUser> m_user;
    std::vector<HDItemPtr> m_items;
    std::vector<HDItemPtr> m_pending;
    std::vector<PadButton*> m_buttons;
    int32_t m_batchStart = -1;
    int32_t m_marked = -1;
    int32_t m_previewHandler = 0;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QPushButton* m_browse = nullptr;
    QProgressBar* m_previewBar = nullptr;
};
