#pragma once
// A throwaway LAN of network namespaces for one test or scenario: tests/lan/testbed builds it from the
// given segments in the constructor and removes it in the destructor (also after a failed build).
// ready() is false, with why(), when it could not be built; the caller then fails with that reason.
// Needs root. A thread joins the bed's network with EnterNamespace (EnterNamespace.h).

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <vector>

namespace lumen::testbed {

class LanBed {
public:
    // A camera subnet behind the bed's router: the router's address there ("192.168.0.1/24") and
    // the cameras' scenario.
    struct RoutedSubnet {
        QString gateway;
        nlohmann::json scenario;
    };

    // One simulator scenario per segment; `tcpHost` ("IP/PREFIX") adds an ordinary host on segment 0
    // with a TCP listener on port 8481; `routed` adds a router on segment 0 with these subnets behind
    // it. `script` is the test-bed script; camsim is $LUMEN_CAMSIM, or else this build's.
    explicit LanBed(const std::vector<nlohmann::json>& segments, const QString& tcpHost = {},
                    const std::vector<RoutedSubnet>& routed = {}, const QString& script = defaultScript());
    ~LanBed();
    LanBed(const LanBed&) = delete;
    LanBed& operator=(const LanBed&) = delete;

    bool ready() const { return ready_; }
    const QString& why() const { return why_; }
    // A value of bed.env: WORKSTATION_NS, SWITCH_NS, INTERFACE_0, CONTROL_0, JOURNAL_1,
    // ROUTED_JOURNAL_0...
    QString value(const QString& key) const { return env_.value(key); }

    // Changes the running bed's wires: runs `testbed fault DIR arguments...`, e.g. {"loss", "20",
    // "--camera", "1"} or {"clear"} (the script's header lists them). False, with faultError() saying
    // why, when the bed is not ready or the script refused.
    bool fault(const QStringList& arguments);
    const QString& faultError() const { return faultError_; }

    // tests/lan/testbed of this source tree.
    static QString defaultScript();

private:
    bool writeScenario(const QString& name, const nlohmann::json& scenario, QStringList& arguments,
                       const QString& option);
    bool readEnvironment(std::size_t segments);
    bool fail(const QString& why);

    QTemporaryDir dir_;
    QString script_;
    bool upTried_ = false;
    QMap<QString, QString> env_;
    bool ready_ = false;
    QString why_;
    QString faultError_;
};

} // namespace lumen::testbed
