// frmCommTest: the test-command window.
#include "network/ui/frmCommTest.h"

#include "network/CommTestCounter.h"
#include "platform/TextCodec.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Mirrors the counter it is given: the counter's Changed callback runs Refresh, which rewrites the
// number and shows or hides the dialog to match Shown(). Closing goes the other way, through
// done(), which closes the counter. The counter is held by reference, so it must outlive the
// dialog.
frmCommTest::frmCommTest(CommTestCounter& counter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_counter(counter) {
    setWindowTitle(QStringLiteral("Test Command Recieved"));
    setModal(false);

    auto* caption = new QLabel(QStringLiteral("Number of Test Commands Received:"), this);
    m_lblTestCount = new QLabel(QStringLiteral("0"), this);
    m_lblTestCount->setFrameShape(QFrame::Box);
    m_lblTestCount->setAlignment(Qt::AlignCenter);
    // Room for six digits, so the dialog, fixed to its layout's size, keeps its width as the count
    // grows.
    m_lblTestCount->setMinimumWidth(m_lblTestCount->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(m_lblTestCount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_counter.Changed = [this] { Refresh(); };
    // Picks up a counter that is already shown; the label must exist by now.
    Refresh();
}

frmCommTest::~frmCommTest() {
    // The callback captures this and must not be called once the dialog is gone.
    m_counter.Changed = nullptr;
}

void frmCommTest::done(int result) {
    QDialog::done(result);
    // The dialog is already hidden here, so a Refresh set off by Close() finds nothing left to
    // hide.
    if (m_counter.Shown()) {
        m_counter.Close();
    }
}

void frmCommTest::Refresh() {
    m_lblTestCount->setText(TextCodec::ToQString(m_counter.CountText()));
    if (!m_counter.Shown()) {
        if (isVisible()) {
            hide();
        }
        return;
    }
    // Centred only when going from hidden to shown, so a new count leaves a window the user has
    // moved where it is.
    if (!isVisible()) {
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        show();
    }
}
