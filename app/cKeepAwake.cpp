// The idle and sleep inhibitor held while the program runs.
#include "app/cKeepAwake.h"

#include "foundation/twGeneral.h"

#include <QCoreApplication>
#include <QStandardPaths>

cKeepAwake::~cKeepAwake() {
    Release();
}

void cKeepAwake::KeepAwake() {
    if (m_inhibitor.state() != QProcess::NotRunning) {
        return;
    }
    const QString inhibit = QStandardPaths::findExecutable("systemd-inhibit");
    if (inhibit.isEmpty()) {
        if (!m_reported) {
            twGeneral::DebugLog("KeepAwake: systemd-inhibit not found, the machine may sleep while playing",
                                -1, 0);
            m_reported = true;
        }
        return;
    }
    // The held command ends by itself when this process ends, however it ends, so no
    // inhibitor outlives the program.
    m_inhibitor.start(
        inhibit, {"--what=idle:sleep", "--who=LumoraNetwork4", "--why=Playout running", "--mode=block",
                  "tail", "--pid=" + QString::number(QCoreApplication::applicationPid()), "-f", "/dev/null"});
}

void cKeepAwake::Release() {
    if (m_inhibitor.state() == QProcess::NotRunning) {
        return;
    }
    m_inhibitor.terminate();
    if (!m_inhibitor.waitForFinished(1000)) {
        m_inhibitor.kill();
        m_inhibitor.waitForFinished(1000);
    }
}
