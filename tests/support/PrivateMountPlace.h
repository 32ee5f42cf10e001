// A place where a test may mount a file system of its own, for itself and the real program it
// starts: in a mount namespace of the test process's own, which the program shares and the
// machine's other namespaces never see. Needs the superuser (as in CI) or a user namespace of the
// test's own.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

// Whether the mount at the path (the last one there) propagates to other mount namespaces: its
// optional fields in /proc/self/mountinfo name a peer group ("shared:N").
inline bool MountIsShared(const std::string& path) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) {
        return true;
    }
    bool shared = true;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The mount point is the fifth field, with blanks and the like written as octal escapes.
        if (fields.size() < 7 || QString::fromUtf8(fields[4])
                                         .replace(QStringLiteral("\\040"), QStringLiteral(" "))
                                         .toStdString() != path) {
            continue;
        }
        shared = false;
        for (qsizetype field = 6; field < fields.size() && fields[field] != "-"; ++field) {
            shared = shared || fields[field].startsWith("shared:");
        }
    }
    return shared;
}

// A place in a mount namespace of the test process's own where what the test mounts stays: the
// program it starts shares the namespace, the machine's other namespaces never see it. Where "/"
// is a mount point it is made private; where it is not (a chroot) the folder is bound onto
// itself, which makes it one, and made private, unless the bind itself showed outside (a chroot
// inside a file system shared with other namespaces), in which case it is taken back at once.
class PrivateMountPlace {
public:
    // False, with the reason, where no such place can be had.
    bool Make(const std::string& folder, std::string& whyNot) {
        // Once a process: the namespace, and "/" made private where it is a mount point.
        static const int unshared = ::unshare(CLONE_NEWNS) == 0 ? 0 : errno;
        static const int rootPrivate =
            unshared != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
        if (unshared != 0) {
            whyNot = std::string("no mount namespace of its own: ") + std::strerror(unshared);
            return false;
        }
        if (rootPrivate == 0) {
            return true;
        }
        if (rootPrivate != EINVAL) {
            whyNot = std::string("\"/\" cannot be made private: ") + std::strerror(rootPrivate);
            return false;
        }
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            whyNot = "\"/\" is no mount point here and " + folder +
                     " cannot be bound onto itself: " + std::strerror(errno);
            return false;
        }
        m_bound = folder;
        if (MountIsShared(folder)) {
            whyNot = "\"/\" is no mount point here, and what is mounted below " + folder +
                     " would show in the machine's other mount namespaces";
            return false;
        }
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            whyNot =
                std::string("the folder bound onto itself cannot be made private: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // The bind goes with the place, so that the folder can be removed.
    ~PrivateMountPlace() {
        if (!m_bound.empty()) {
            ::umount2(m_bound.c_str(), MNT_DETACH);
        }
    }

private:
    std::string m_bound;
};
