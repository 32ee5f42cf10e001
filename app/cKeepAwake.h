// Keeps the machine from sleeping or going idle while the program runs: a systemd-inhibit
// child holds an idle and sleep inhibitor for as long as it lives.
#pragma once

#include "mainwindow/IProgramParts.h"

#include <QProcess>

class cKeepAwake : public IKeepAwake {
public:
    ~cKeepAwake() override;
    void KeepAwake() override;
    void Release() override;

private:
    QProcess m_inhibitor;
    bool m_reported = false;
};
