#pragma once
// The camera simulator: one loopback UDP socket standing for a LAN segment of simulated cameras.
// It runs in a thread of its own, so a client that blocks the calling thread is answered meanwhile.
// Every public member is thread-safe.

#include "FirmwareSlots.h"

#include <QHostAddress>
#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace lumen::sim {

// One request a simulated camera (or an address where none is) received, retransmissions counted once.
struct JournalEntry {
    QString mac; // target MAC of the request, "00:05:5D:01:02:03" form ("" if none given)
    QString ip;  // target IP of the request
    QString op;  // "GetItem 30", "SetItem 24 10.0.0.5", "CheckLogin admin", "ChangeAccount admin",
                 // "SetNetwork IP MASK GATEWAY", "Restart"
    bool authenticated = false;
    bool answered = false;
    // A change whose operation id the camera had applied before: answered as then, not run again.
    bool alreadyApplied = false;
};

// What a simulated camera holds now.
struct CameraView {
    QString mac, ip, mask, gateway;
    std::map<int, QString> items; // by get-item number
};

// A simulated camera's firmware now (docs/protocol.md, "Firmware update").
struct FirmwareView {
    QString running;            // the running image's version
    std::uint64_t rollback = 0; // the anti-rollback number the camera holds to
    protocol::wire::FirmwareState state = protocol::wire::FirmwareState::Idle;
    protocol::wire::SlotState otherSlot = protocol::wire::SlotState::Empty;
    QString otherVersion;
    std::uint64_t received = 0; // payload bytes held of the image under way
    protocol::wire::UpdateOutcome outcome = protocol::wire::UpdateOutcome::None;
    bool silent = false; // booting, or an image that does not come up
};

class Simulator {
public:
    // Builds the segment from a scenario object (the simulator scenario format); throws
    // std::invalid_argument naming the field when the scenario is malformed.
    explicit Simulator(const nlohmann::json& scenario);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Starts answering; port 0 picks a free one. Only loopback addresses are accepted.
    void start(const QHostAddress& host = QHostAddress::LocalHost, quint16 port = 0);
    // Serves the cameras on a real network interface instead, as cameras on a wire: requests arrive
    // on UDP ConfigPort of that interface as limited broadcasts, replies leave it the same way, and
    // every camera's and host's current address is a real address of the interface (with the
    // camera's web page on TCP port 80). Needs the rights to configure the interface; throws
    // std::runtime_error saying what failed. Only for a network namespace built for the purpose.
    void startOnInterface(const QString& interfaceName);
    // Lets start() accept any address; only for a deliberate run on a real, isolated network.
    void allowNonLoopback();
    void stop();
    QHostAddress host() const;
    quint16 port() const;

    // Every request so far, in arrival order: the newest JournalKept of them, once there were more.
    std::vector<JournalEntry> journal() const;
    static constexpr std::size_t JournalKept = 100000;
    std::size_t journalDropped() const;  // the oldest entries dropped to keep the journal bounded
    std::vector<QString> probes() const; // addresses asked about by address-in-use probes, in order

    // Changes how a camera behaves from now on; fields not given stay as they are.
    void setCamera(const QString& mac, std::optional<bool> answers, std::optional<bool> present,
                   const std::optional<QString>& ip = std::nullopt);
    // Faults for a test bed (throw std::invalid_argument for an unknown MAC): a power cut (what waited
    // for a restart is lost, then the camera boots), a stall (no answer for `ms`, nothing lost), a
    // fall into silence after `replies` more replies; clearFaults ends a stall and the silence.
    void powerCut(const QString& mac);
    // The power cut comes right after the camera answers the next request the journal names with a
    // text that starts with `op` ("ChangeAccount", "SetItem 24", "Restart").
    void powerCutAfter(const QString& mac, const QString& op);
    void stall(const QString& mac, int ms);
    void fallSilentAfter(const QString& mac, int replies);
    void clearFaults(const QString& mac);
    // Firmware faults (FirmwareSlots.h): the next installed image fails to boot or never returns, or
    // the power fails at a point of the next update (`offset`: payload bytes held, for CutAtOffset).
    void firmwareFault(const QString& mac, FirmwareFault fault, std::uint64_t offset = 0);
    // The flash takes this many bytes a second from now on (0: as fast as they arrive).
    void setFlashSpeed(const QString& mac, std::uint64_t bytesPerSecond);
    std::optional<FirmwareView> firmware(const QString& mac) const;
    std::optional<CameraView> camera(const QString& mac) const;
    // True when the camera's administrator password is now this one.
    bool passwordIs(const QString& mac, const QString& password) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumen::sim
