#pragma once
// The transport on a real LAN: requests go out as limited broadcasts (255.255.255.255) on the
// cameras' port, out of each usable interface separately, so that a camera in a foreign subnet and
// a workstation without a default route still meet; replies are taken from any source address, and
// each one is told which interface it arrived on. One implementation per operating system
// (LanTransportLinux.cpp, LanTransportWindows.cpp) behind this one class.

#include "camera/NetworkInterfaces.h"
#include "camera/Transport.h"

#include <memory>
#include <vector>

namespace lumen::camera {

class LanTransport : public Transport {
public:
    explicit LanTransport(const ClientSettings& settings);
    ~LanTransport() override;

    void send(const wire::Bytes& datagram, quint16 port, int interfaceIndex) override;
    void sendTo(const wire::Bytes& datagram, uint32_t address, quint16 port) override;
    bool receive(QDeadlineTimer deadline, const Accept& accept) override;
    QString interfaceName(int interfaceIndex) const override;
    bool hasInterfaces() const override { return !interfaces_.empty(); }
    qint64 datagramsSent() const override { return sent_; }

private:
    struct Sockets; // the operating system's sockets
    std::vector<LanInterface> interfaces_;
    std::unique_ptr<Sockets> sockets_;
    qint64 sent_ = 0;
};

} // namespace lumen::camera
