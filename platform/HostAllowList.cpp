// Matching a peer's address against a list of allowed addresses and ranges.
#include "platform/HostAllowList.h"

#include "platform/TextCodec.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QPair>

namespace {

// An IPv4 address carried in IPv6 form becomes the IPv4 address itself.
QHostAddress Plain(const QHostAddress& address) {
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool isV4 = false;
        const quint32 v4 = address.toIPv4Address(&isV4);
        if (isV4) {
            return QHostAddress(v4);
        }
    }
    return address;
}

bool EntryAllows(const QString& entry, const QHostAddress& peer) {
    if (entry.contains(QLatin1Char('/'))) {
        const QPair<QHostAddress, int> range = QHostAddress::parseSubnet(entry);
        if (range.first.isNull() || range.second < 0) {
            return false;
        }
        QHostAddress network = range.first;
        int length = range.second;
        // A mapped IPv4 range ("::ffff:10.0.0.0/104") is the IPv4 range it stands for.
        if (network.protocol() == QAbstractSocket::IPv6Protocol && length >= 96) {
            bool isV4 = false;
            const quint32 v4 = network.toIPv4Address(&isV4);
            if (isV4) {
                network = QHostAddress(v4);
                length -= 96;
            }
        }
        return network.protocol() == peer.protocol() && peer.isInSubnet(network, length);
    }
    const QHostAddress allowed(entry);
    return !allowed.isNull() && Plain(allowed) == peer;
}

} // namespace

bool HostAllowList::Contains(const std::string& address, const std::string& list) {
    const QHostAddress peer = Plain(QHostAddress(TextCodec::ToQString(address).trimmed()));
    if (peer.isNull()) {
        return false;
    }
    for (const QString& item : TextCodec::ToQString(list).split(QLatin1Char(','))) {
        const QString entry = item.trimmed();
        if (!entry.isEmpty() && EntryAllows(entry, peer)) {
            return true;
        }
    }
    return false;
}
