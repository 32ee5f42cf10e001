// "View Log": the modeless advert-log viewer. Shows one split's log of a day as a five-column
// list from a start hour, moves to another day and hour, and prints the selected rows.
#pragma once

#include "editors/AdLogReader.h"
#include "editors/IPrintSurface.h"
#include "platform/SDate.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cSplit;
class QFontMetrics;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmAdLogViewer : public QDialog {
public:
    // The design's places and sizes in twips.
    static constexpr int32_t FormWidth = 8745;
    static constexpr int32_t FormHeight = 8655;
    static constexpr int32_t FrameOffset = 120;
    static constexpr int32_t NavigationTop = 120;
    static constexpr int32_t NavigationHeight = 315;
    // What the four fixed columns, the list's border and its scroll bar take of its width.
    static constexpr int32_t FixedColumnsWidth = 5515;

    explicit frmAdLogViewer(QWidget* owner = nullptr);
    ~frmAdLogViewer() override;

    // Fills the window with the split's log of the day from the hour of StartSeconds; with no
    // split nothing changes.
    void DisplayLog(cSplit* Split, int32_t LogDate, float StartSeconds);
    // Prints the selected rows and says how it went.
    void PrintInfo();
    bool CanPrint() const;

    // The split whose log is shown; null when none is, or when that split has gone since.
    cSplit* ShownSplit() const { return m_splitLife.expired() ? nullptr : m_split; }
    // Said by View when the split whose log was shown is no longer in use.
    static std::string SplitGoneMessage(int16_t SplitNumber);

    // The printer a print goes to and the device name its messages give. The program prints on
    // the default printer; tests record or print to a PDF.
    struct Printer {
        std::unique_ptr<IPrintSurface> Surface;
        std::string DeviceName;
        // False when no printer is installed: there is nothing to print on.
        bool Installed = true;
    };
    std::function<Printer()> OpenPrinter;
    // The date and time picker; the program shows the modal picker, tests answer at once.
    std::function<SDate(const SDate& start, int32_t displayFields)> SelectDate;
    // How the log is read; tests put in a reader that fails.
    std::unique_ptr<AdLogReader> Reader;

    QFrame* tbsView = nullptr;
    QWidget* picNavigation = nullptr;
    QPushButton* cmdStart = nullptr;
    QLabel* lblStartDay = nullptr;
    QLineEdit* txtStartDate = nullptr;
    QLineEdit* txtStarthour = nullptr;
    QLineEdit* txtStartMinutes = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdPrint = nullptr;
    QTreeWidget* lViewLog = nullptr;

    void cmdStart_Click();
    void cmdView_Click();

    // Places and sizes in twips, for the layout's tests.
    int32_t Twips(int32_t pixels) const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t Px(double twips) const;
    void Place(QWidget* widget, int32_t left, int32_t top, int32_t width, int32_t height);
    void ApplyColours();
    void BuildColumns();
    void Layout();
    void Unload();
    void txtStartDate_Change();
    void txtStartDate_LostFocus();
    void ShowRows(const AdLogReader::Display& display);

    int32_t TextTwips(const QFontMetrics& metrics, const std::string& text) const;

    cSplit* m_split = nullptr;
    // The split is used only while this has not expired: lowering the number of splits
    // releases the split of an open viewer.
    std::weak_ptr<const void> m_splitLife;
    int16_t m_splitNumber = 0;
    // The navigation bar's controls, left to right, and their widths in twips.
    std::array<QWidget*, 7> m_bar{};
    std::array<int32_t, 7> m_barWidths{};
};
