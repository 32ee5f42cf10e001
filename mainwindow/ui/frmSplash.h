// The white start-up window: the logo with the product word fading in from white, the
// version, the status line, the row of step icons with their captions and the company box.
// Its places, icon rules and fade are cSplashLayout's; the window only shows them. It is the
// program's splash services, so showing it and writing to it never waits on anything.
#pragma once

#include "foundation/ISplashServices.h"
#include "mainwindow/cSplashLayout.h"

#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class frmSplash : public QWidget, public ISplashServices {
public:
    // One pass of the fade every 10 ms.
    static constexpr int FadeIntervalMs = 10;

    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // ---- ISplashServices ----
    // Loads the window when it is not loaded and shows it; the fade then runs on the event
    // loop, so the start-up goes on meanwhile.
    void Show() override;
    bool IsLoaded() const override { return m_loaded; }
    // Hides the window and clears its icons; the fade does not run again.
    void Unload() override;
    // The status line shows the text at once, even when the caller keeps the thread busy.
    void SetCurrentAction(const std::string& action) override;
    void SetNumberIcons(int16_t numberIcons) override;
    void SetIconInfo(int16_t iconIndex, const std::string& iconReference,
                     const std::string& iconDescription) override;

    int16_t NumberIcons() const { return m_layout.NumberIcons(); }
    int16_t LastIconChangedIndex() const { return m_layout.LastIconChangedIndex(); }
    void SetLastIconChangedIndex(int16_t index) { m_layout.SetLastIconChangedIndex(index); }
    // Kept above every other window while True.
    bool Floating() const { return m_floating; }
    void SetFloating(bool floating);

    // One pass of the fade, run by its timer: True while the colour still changed; the
    // timer stops after the first pass that changes nothing.
    bool tmrFade_Timer();
    bool FadeRunning() const { return m_tmrFade.isActive(); }

    // ---- The parts, for the tests ----
    const cSplashLayout& Layout() const { return m_layout; }
    QLabel& StatusLabel() const { return *m_lblStatus; }
    QLabel& ProductNameLabel() const { return *m_lblProductName; }
    QLabel& VersionLabel() const { return *m_lblVersion; }
    QWidget& CompanyBox() const { return *m_picCompany; }
    // Step icon and caption i (1..), null where none was made yet.
    QLabel* IconImage(int16_t i) const;
    QLabel* IconDescription(int16_t i) const;
    // The picture of an image-list key; a null picture for an unknown key.
    QPixmap Picture(const std::string& key) const;
    int32_t Px(double twips) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void BuildImageList();
    // Shows the icon row and the company box as the layout has them.
    void ShowIcons();
    void picCompany_Resize();
    void SetGeometryTwips(QWidget& widget, const TwipsRect& place) const;

    cSplashLayout m_layout;
    bool m_loaded = false;
    bool m_floating = false;
    QTimer m_tmrFade;

    QLabel* m_imgLogo = nullptr;
    QLabel* m_lblProductName = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_lblStatus = nullptr;
    QWidget* m_picCompany = nullptr;
    QLabel* m_imgBars = nullptr;
    QLabel* m_lblCompanyFirst = nullptr;
    QLabel* m_lblCompanySecond = nullptr;
    // Index 0 unused, as in the layout.
    std::vector<QLabel*> m_imgIcon{nullptr};
    std::vector<QLabel*> m_lblIconDescription{nullptr};
    std::map<std::string, QPixmap> m_imgIconList;
};
