#pragma once
// The transport to a simulated segment: every datagram goes to one UDP endpoint (the camera
// simulator), which answers by unicast.

#include "camera/Transport.h"

#include <QByteArray>
#include <QUdpSocket>

namespace lumen::camera {

class SegmentTransport : public Transport {
public:
    explicit SegmentTransport(const ClientSettings& settings);

    void send(const wire::Bytes& datagram, quint16 port, int interfaceIndex) override;
    void sendTo(const wire::Bytes& datagram, uint32_t address, quint16 port) override;
    bool receive(QDeadlineTimer deadline, const Accept& accept) override;
    QString interfaceName(int) const override { return {}; }
    bool hasInterfaces() const override { return true; }
    qint64 datagramsSent() const override { return sent_; }

private:
    bool drain(QDeadlineTimer deadline, const Accept& accept);

    QHostAddress host_;
    quint16 port_;
    QUdpSocket socket_;
    QByteArray buffer_;
    qint64 sent_ = 0;
};

} // namespace lumen::camera
