// The program's splash window until the real one exists.
#include "app/cShellSplash.h"

#include "platform/AppInfo.h"
#include "platform/TextCodec.h"

#include <QPixmap>

// Paints a plain dark splash and writes the current action along its bottom edge. The splash
// exists only from Show to Unload; an action set outside that time is dropped, not kept.
void cShellSplash::Show() {
    if (m_splash == nullptr) {
        QPixmap face(480, 160);
        face.fill(QColor(0x2B, 0x2B, 0x2B));
        m_splash = std::make_unique<QSplashScreen>(face);
    }
    m_splash->show();
    SetCurrentAction(AppInfo::Title());
}

void cShellSplash::Unload() {
    m_splash.reset();
}

void cShellSplash::SetCurrentAction(const std::string& action) {
    if (m_splash != nullptr) {
        m_splash->showMessage(TextCodec::ToQString(action), Qt::AlignBottom | Qt::AlignHCenter, Qt::white);
    }
}
