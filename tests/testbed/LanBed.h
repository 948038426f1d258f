#pragma once
// A LAN test bed for one test: tests/lan/testbed builds it from the given segments in the
// constructor and removes it in the destructor. ready() is false (with why()) when it could not be
// built; a test then fails with that reason. The bed's namespaces are entered per thread with
// EnterNamespace, so sockets a thread opens afterwards live there (and so do the processes it starts).

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumen::lantest {

class LanBed {
public:
    // A camera subnet behind the bed's router: the router's address there ("192.168.0.1/24") and
    // the cameras' scenario.
    struct RoutedSubnet {
        QString gateway;
        nlohmann::json scenario;
    };

    // One simulator scenario per segment; `tcpHost` ("IP/PREFIX") adds an ordinary host on segment 0
    // with a TCP listener on port 8481; `routed` adds a router on segment 0 with these subnets behind it.
    explicit LanBed(const std::vector<nlohmann::json>& segments, const QString& tcpHost = {},
                    const std::vector<RoutedSubnet>& routed = {});
    ~LanBed();
    LanBed(const LanBed&) = delete;
    LanBed& operator=(const LanBed&) = delete;

    bool ready() const { return ready_; }
    const QString& why() const { return why_; }
    // A value of bed.env: WORKSTATION_NS, SWITCH_NS, INTERFACE_0, JOURNAL_1, ROUTED_JOURNAL_0...
    QString value(const QString& key) const { return env_.value(key); }

private:
    QTemporaryDir dir_;
    QMap<QString, QString> env_;
    bool ready_ = false;
    QString why_;
};

// Moves the calling thread into a named network namespace until destroyed. Throws std::runtime_error.
class EnterNamespace {
public:
    explicit EnterNamespace(const QString& name);
    ~EnterNamespace();
    EnterNamespace(const EnterNamespace&) = delete;
    EnterNamespace& operator=(const EnterNamespace&) = delete;

private:
    int original_ = -1;
};

// The operations camsim journaled for one camera so far. The journal file is rewritten every 100 ms,
// so this waits (at most 5 s) until it holds at least `atLeast` of them.
std::vector<std::string> journaledOps(const QString& journalFile, const std::string& mac,
                                      std::size_t atLeast);

} // namespace lumen::lantest
