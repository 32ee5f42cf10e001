// The about box: product name, version line with the build date, legal notice and warning,
// the two support links, the system-information button and OK. Its rules (texts, the links
// it opens, the program it starts) are cAboutBox's; the box only shows and forwards.
#pragma once

#include "mainwindow/cAboutBox.h"

#include <QDialog>
#include <QLabel>

class uHoverButton;

class frmAbout : public QDialog {
public:
    // Designed size, in twips.
    // Wider than the design's 5,850 twips: the support address runs wider in this font.
    static constexpr int32_t DesignWidth = 6300;
    // Where the etched line and the OK button end, as far from the right edge as designed.
    static constexpr int32_t RightMargin = DesignWidth - 150;
    static constexpr int32_t DesignHeight = 5430;
    // The link labels' colour, &HBBGGRR.
    static constexpr int32_t LinkColour = 0xFF0000;

    explicit frmAbout(QWidget* owner);
    ~frmAbout() override;

    // The rules behind the box; the program's hooks open links with the desktop's handler
    // and start programs detached. Tests put their own hooks in.
    cAboutBox& Box() { return m_box; }

    QLabel& ProductNameLabel() const { return *m_lblProductNameDesc; }
    QLabel& VersionLabel() const { return *m_lblVersion; }
    QLabel& CopyrightLabel() const { return *m_lblCopyright; }
    QLabel& SupportWebLabel() const { return *m_lblSupportWeb; }
    QLabel& SupportEmailLabel() const { return *m_lblSupportEmail; }
    uHoverButton& SysInfoButton() const { return *m_cmdSysInfo; }
    uHoverButton& OKButton() const { return *m_cmdOK; }
    // Twips to the box's pixels.
    int32_t Px(double twips) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    QLabel* NewLabel(const QString& text, int32_t left, int32_t top, int32_t width);

    cAboutBox m_box;
    QLabel* m_lblProductNameDesc = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblCopyright = nullptr;
    QLabel* m_lblWarning = nullptr;
    QLabel* m_lblSupportWeb = nullptr;
    QLabel* m_lblSupportEmail = nullptr;
    uHoverButton* m_cmdSysInfo = nullptr;
    uHoverButton* m_cmdOK = nullptr;
};
