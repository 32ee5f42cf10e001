/*
 * Shows the progress of a zip job and records the user's wish to stop. The caller feeds the two
 * bars and polls CancelOption; the window itself stops nothing. Showing and hiding both clear the
 * flag, so it has to be read while the window is still up.
 */
#include "auxiliary/frmZipStatus.h"

#include "controls/ControlUnits.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

frmZipStatus::frmZipStatus(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Zipping - "));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(ControlUnits::MakeFont("Tahoma", 8));
    // With no screen, 96 dpi is assumed, which makes the window 312 by 127 pixels.
    const double dpi = QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->logicalDotsPerInch()
                           : 96.0;
    resize(ControlUnits::TwipsToPixels(4680, dpi), ControlUnits::TwipsToPixels(1905, dpi));
    auto* layout = new QVBoxLayout(this);
    lblMinor = new QLabel(this);
    prgMinor = new QProgressBar(this);
    lblMajor = new QLabel(QStringLiteral("Overall Progress"), this);
    prgMajor = new QProgressBar(this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QProgressBar* bar : {prgMinor, prgMajor}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    layout->addWidget(lblMinor);
    layout->addWidget(prgMinor);
    layout->addWidget(lblMajor);
    layout->addWidget(prgMajor);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelOption = true; });
}

// Limited first because a progress bar ignores values outside its range: 120 shows as 100 instead
// of leaving the old value.
void frmZipStatus::MinorProgress(int16_t value) {
    prgMinor->setValue(std::clamp<int>(value, 0, 100));
}

void frmZipStatus::MajorProgress(int16_t value) {
    prgMajor->setValue(std::clamp<int>(value, 0, 100));
}

void frmZipStatus::showEvent(QShowEvent* event) {
    CancelOption = false;
    QDialog::showEvent(event);
}

void frmZipStatus::hideEvent(QHideEvent* event) {
    CancelOption = false;
    QDialog::hideEvent(event);
}

void frmZipStatus::reject() {
    CancelOption = true;
}

// Skips QDialog's handler, which would call reject and, finding the window still visible, refuse
// to close.
void frmZipStatus::closeEvent(QCloseEvent* event) {
    // The caller's close (and the close box) always closes, unlike Escape.
    QWidget::closeEvent(event);
}
