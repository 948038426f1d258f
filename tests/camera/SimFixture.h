#pragma once
// A simulator on loopback and clients pointed at it, with waits short enough for tests.

#include "Simulator.h"
#include "camera/CameraClient.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace lumen::simtest {

inline camera::ClientSettings quickSettings(quint16 port) {
    auto s = camera::ClientSettings::segment(QHostAddress(QHostAddress::LocalHost), port);
    s.replyTimeoutMs = 40;
    s.tries = 3;
    s.searchProbesMs = {0, 60, 180};
    s.searchQuietMs = 80;
    s.searchMaxMs = 400;
    s.rangeReplyTimeoutMs = 150;
    return s;
}

struct SimSegment {
    explicit SimSegment(const nlohmann::json& scenario) : sim(scenario) { sim.start(); }
    std::unique_ptr<camera::CameraClient> client() const {
        return std::make_unique<camera::CameraClient>(quickSettings(sim.port()));
    }
    // A client pointed at one camera the way the wizard does it.
    std::unique_ptr<camera::CameraClient> clientFor(const QString& decimalMac, const QString& ip) const {
        auto c = client();
        c->RemoteIP(ip);
        c->RemoteMAC(decimalMac);
        c->ConfigPort(5100);
        return c;
    }
    std::vector<QString> ops(const QString& colonMac) const {
        std::vector<QString> out;
        for (const auto& e : sim.journal())
            if (e.mac == colonMac)
                out.push_back(e.op);
        return out;
    }
    sim::Simulator sim;
};

} // namespace lumen::simtest
