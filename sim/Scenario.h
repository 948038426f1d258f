#pragma once
// The simulator scenario file (a segment of cameras and other hosts) read into plain data.

#include "FirmwareSlots.h"
#include "protocol/Auth.h"
#include "protocol/Wire.h"

#include <QString>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace lumen::sim {

struct CameraConfig {
    protocol::wire::Mac mac{};
    QString ip, mask = "255.255.255.0", gateway = "192.168.0.1";
    QString model = "KRV-612", caption; // caption defaults to the model
    QString flags = "0000011101";
    int loginParam = 1;
    int wireless = 0;
    QString adminId = "admin", adminPassword = "admin";
    std::map<int, QString> items; // by get-item number, defaults filled in
    std::set<int> notTaken;       // get-items whose writes the camera accepts and drops at its restart
    bool answers = true;
    bool present = true;
    // Behind a router: only requests that name the camera's address reach it (a range search's probes
    // and what follows them), never those the segment gets by broadcast (a search, address probes,
    // requests by MAC alone).
    bool behindRouter = false;
    int rebootMs = 0;
    int delayMinMs = 0, delayMaxMs = 0;
    int lockoutAfter = 5;
    int lockoutMs = 60000;    // how long logins stay refused after lockout_after failures
    int loginsPerSecond = 20; // login exchanges the camera answers a second, tokens' own aside
    protocol::auth::KdfParams kdf = protocol::auth::FloorKdf; // the account's key-stretching cost
    FirmwareConfig firmware;
};

struct ScenarioConfig {
    std::vector<CameraConfig> cameras;
    std::vector<uint32_t> hosts; // addresses occupied by devices that are not cameras
};

// Throws std::invalid_argument naming the offending field. Strict, so that a scenario's mistake shows at
// load rather than as a camera misbehaving later: unknown keys, addresses and MACs no device can have,
// masks that are not netmasks, and texts too long for the camera's replies to fit in a datagram.
ScenarioConfig parseScenario(const nlohmann::json& scenario);

// The items a camera has when the scenario does not say otherwise.
std::map<int, QString> defaultItems();

} // namespace lumen::sim
