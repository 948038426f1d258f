/*
 * Reads a scenario JSON object into a ScenarioConfig, refusing at load anything a camera could not
 * be. parseScenario walks the cameras and hosts arrays. readCamera starts each camera from
 * CameraConfig's defaults and overwrites only the keys given, through small readers that each
 * check one kind of value. Every reader reports through fail, which throws std::invalid_argument
 * naming a dotted path such as cameras[2].admin.id, so the first bad value ends the parse.
 * readCamera finishes by building the camera's discovery and item replies and checking that each
 * encodes into one datagram.
 */
#include "Scenario.h"

#include "SimCamera.h"
#include "camera/Addresses.h"
#include "firmware/Keys.h"

#include <algorithm>
#include <stdexcept>

namespace lumen::sim {

namespace {

using nlohmann::json;
namespace wire = protocol::wire;
using Keys = std::vector<std::string>;

// The keys each object may have (docs/testing.md, "Simulator scenario", with lockout_ms, not_taken,
// behind_router, kdf_ops, kdf_mem, logins_per_second and firmware described in docs/simulator.md). A misspelt
// key is an error rather than a default silently in force.
const Keys ScenarioKeys = {"cameras", "hosts"};
// These are the keys readCamera reads, and onlyKnownKeys refuses any other. A new camera key must
// therefore be added both here and to readCamera.
const Keys CameraKeys = {"mac",
                         "ip",
                         "mask",
                         "gateway",
                         "model",
                         "caption",
                         "flags",
                         "login_param",
                         "wireless",
                         "admin",
                         "items",
                         "answers",
                         "present",
                         "reboot_ms",
                         "reply_delay_ms",
                         "lockout_after",
                         "lockout_ms",
                         "not_taken",
                         "behind_router",
                         "kdf_ops",
                         "kdf_mem",
                         "logins_per_second",
                         "firmware"};
const Keys FirmwareKeys = {
    "version", "anti_rollback", "previous_version", "free_bytes", "flash_bytes_per_second",
    "boot_ms", "confirm_ms",    "trusted_keys"};
const Keys AdminKeys = {"id", "password"};
const Keys HostKeys = {"ip"};

// [[noreturn]] lets the readers below call this in a branch and carry on as if the value were
// good. Every message starts with "scenario: " and the path.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::invalid_argument("scenario: " + where + ": " + what);
}

// Joins the keys with ", "; an empty list gives an empty string.
std::string joined(const Keys& keys) {
    std::string out;
    for (const std::string& key : keys)
        out += (out.empty() ? "" : ", ") + key;
    return out;
}

// `where` is "" for the scenario object itself, whose keys are named alone.
void onlyKnownKeys(const json& object, const Keys& known, const std::string& where, const std::string& what) {
    // nlohmann::json keeps object keys in sorted order, so the key reported is the first unknown
    // one alphabetically.
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            fail(where.empty() ? key : where + "." + key,
                 "is not a key of " + what + " (its keys are " + joined(known) + ")");
}

// Only a missing key falls back. A present key that is not a string is an error, and an empty
// string is kept as given.
QString text(const json& object, const char* key, const std::string& where, const QString& fallback) {
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_string())
        fail(where + "." + key, "must be a string");
    return QString::fromStdString(object[key].get<std::string>());
}

// The bounds are checked on the value read as long long before it narrows to int, so 3000000000 is
// refused rather than wrapped. A number written with a fraction, such as 5.0, is not an integer
// and is refused too.
int integer(const json& object, const char* key, const std::string& where, int fallback, int min, int max) {
    if (!object.contains(key))
        return fallback;
    const json& v = object[key];
    if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max)
        fail(where + "." + key,
             "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return v.get<int>();
}

// Only JSON true and false count; 0, 1 or "true" are errors.
bool flag(const json& object, const char* key, const std::string& where, bool fallback) {
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_boolean())
        fail(where + "." + key, "must be true or false");
    return object[key].get<bool>();
}

// A device's own address: neither "no address" nor the limited broadcast, which every device answers.
uint32_t address(const json& object, const std::string& where) {
    // The key is required: unlike the texts, an address has no fallback.
    if (!object.contains("ip") || !object["ip"].is_string())
        fail(where + ".ip", "is required and must be a string");
    const auto ip = camera::parseIPv4(QString::fromStdString(object["ip"].get<std::string>()));
    if (!ip)
        fail(where + ".ip", "must be a dotted IPv4 address");
    if (*ip == 0 || *ip == 0xFFFFFFFF)
        fail(where + ".ip", "must be a device's own address, not 0.0.0.0 or 255.255.255.255");
    return *ip;
}

// All zero means "no MAC" in a request's target, and all ones is the broadcast address: neither can be a
// camera's own.
wire::Mac macAddress(const json& c, const std::string& where) {
    if (!c.contains("mac") || !c["mac"].is_string())
        fail(where + ".mac", "is required and must be a string");
    const auto mac = camera::parseMac(QString::fromStdString(c["mac"].get<std::string>()));
    // A text that parseMac accepts but that holds no colon is still refused, so only
    // colon-separated MACs pass.
    if (!mac || c["mac"].get<std::string>().find(':') == std::string::npos)
        fail(where + ".mac", "must be six hex pairs joined by \":\"");
    if (camera::isZeroMac(*mac) || std::all_of(mac->begin(), mac->end(), [](uint8_t b) { return b == 0xFF; }))
        fail(where + ".mac", "must be a device's own MAC, not 00:00:00:00:00:00 or FF:FF:FF:FF:FF:FF");
    return *mac;
}

QString dottedAddress(const json& c, const char* key, const std::string& where, const QString& fallback) {
    // The fallback goes through the same check as a given value.
    const QString value = text(c, key, where, fallback);
    if (!camera::parseIPv4(value))
        fail(where + "." + key, "must be a dotted IPv4 address");
    return value;
}

QString netmask(const json& c, const std::string& where, const QString& fallback) {
    const QString value = text(c, "mask", where, fallback);
    const auto mask = camera::parseIPv4(value);
    // A netmask's host bits are all ones from some bit down, so adding one to them clears every one.
    if (!mask || (~*mask & (~*mask + 1)) != 0)
        fail(where + ".mask", "must be a netmask: a dotted IPv4 address whose one bits all come before its "
                              "zero bits, such as 255.255.255.0");
    return value;
}

// A single number sets min and max alike. A pair [50, 200] sets 50 and 200, and [200, 50] is
// refused. A missing key leaves the defaults.
void readDelay(const json& c, const std::string& where, CameraConfig& out) {
    if (!c.contains("reply_delay_ms"))
        return;
    const json& d = c["reply_delay_ms"];
    const std::string at = where + ".reply_delay_ms";
    // The same bounds, 0 to 600000, hold for a single number and for each end of a pair.
    auto ms = [&](const json& v) {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 600000)
            fail(at, "must be a whole number of milliseconds (0 to 600000) or a pair [min, max] of them");
        return v.get<int>();
    };
    if (d.is_array()) {
        if (d.size() != 2)
            fail(at, "a range must be a pair [min, max]");
        out.delayMinMs = ms(d[0]);
        out.delayMaxMs = ms(d[1]);
        if (out.delayMinMs > out.delayMaxMs)
            fail(at, "min must not exceed max");
    } else {
        out.delayMinMs = out.delayMaxMs = ms(d);
    }
}

// id and password fall back separately, so giving only a password keeps the default id.
void readAdmin(const json& c, const std::string& where, CameraConfig& out) {
    if (!c.contains("admin"))
        return;
    const json& a = c["admin"];
    if (!a.is_object())
        fail(where + ".admin", "must be an object with id and password");
    onlyKnownKeys(a, AdminKeys, where + ".admin", "a camera's admin");
    out.adminId = text(a, "id", where + ".admin", out.adminId);
    out.adminPassword = text(a, "password", where + ".admin", out.adminPassword);
}

void readItems(const json& c, const std::string& where, CameraConfig& out) {
    // Defaults are filled first, so the file's items override or add to them and never remove one.
    out.items = defaultItems();
    if (!c.contains("items"))
        return;
    if (!c["items"].is_object())
        fail(where + ".items", "must be an object of get-item numbers");
    for (const auto& [key, value] : c["items"].items()) {
        bool ok = false;
        // A key must read as a whole number of 0 or more; "abc" or "-1" is refused.
        const int item = QString::fromStdString(key).toInt(&ok);
        if (!ok || item < 0)
            fail(where + ".items." + key, "the key must be a get-item number");
        if (!value.is_string())
            fail(where + ".items." + key, "must be a string");
        out.items[item] = QString::fromStdString(value.get<std::string>());
    }
}

// Get-items whose writes the camera accepts but does not keep: only items a write changes at the
// restart can be named.
void readNotTaken(const json& c, const std::string& where, CameraConfig& out) {
    if (!c.contains("not_taken"))
        return;
    const std::string field = where + ".not_taken";
    if (!c["not_taken"].is_array())
        fail(field, "must be an array of get-item numbers");
    for (const json& entry : c["not_taken"]) {
        // A non-integer entry becomes -1, which the check below refuses with the entry's own JSON
        // in the message. A number listed twice is kept once by the set.
        const int item = entry.is_number_integer() ? entry.get<int>() : -1;
        const bool written = item == 30 || item == 35 || item == 36 || (item >= 65 && item <= 78);
        if (!written)
            fail(field,
                 "holds " + entry.dump() + ", not a get-item that a write changes (30, 35, 36, 65 to 78)");
        out.notTaken.insert(item);
    }
}

// Counts bytes, not characters: a text of one "é" counts 2.
std::size_t utf8Size(const QString& text) {
    return static_cast<std::size_t>(text.toUtf8().size());
}

// What wire::encode would make of the message, only to say by how much it is too long.
std::size_t datagramSize(const wire::Message& message) {
    // Each field adds a 4-byte prefix to its value. For example, two fields of 10 and 20 bytes
    // give HeaderSize + 38.
    std::size_t size = wire::HeaderSize;
    for (const auto& [type, value] : message.fields)
        size += 4 + value.size();
    return size;
}

// The message names the reply, its counted size, the datagram's limit and the excess, each in
// bytes.
std::string tooLong(const std::string& reply, const wire::Message& message) {
    const std::size_t size = datagramSize(message);
    return "is too long: " + reply + " would take " + std::to_string(size) + " bytes, and a datagram holds " +
           std::to_string(wire::MaxDatagram) + " (" + std::to_string(size - wire::MaxDatagram) +
           " bytes too many; texts count in UTF-8 bytes)";
}

// The field to blame when the discovery reply does not fit: of the texts the file gives, the one taking
// the most room in it (a caption not given repeats the model, so the model then counts twice).
std::string largestText(const json& c, const CameraConfig& camera) {
    // Only keys the file gives compete, and a tie keeps the earlier entry. When none of them is
    // given, the blame falls on model. Worked: with no caption, a 12-byte model counts 24 and
    // beats 20-byte flags.
    const std::pair<const char*, std::size_t> texts[] = {
        {"model", utf8Size(camera.model) * (c.contains("caption") ? 1 : 2)},
        {"caption", utf8Size(camera.caption)},
        {"flags", utf8Size(camera.flags)},
        {"mask", utf8Size(camera.mask)},
        {"gateway", utf8Size(camera.gateway)},
    };
    std::string largest = "model";
    std::size_t largestSize = 0;
    for (const auto& [key, size] : texts)
        if (c.contains(key) && size > largestSize) {
            largest = key;
            largestSize = size;
        }
    return largest;
}

// A camera must be able to answer a search and a read of each of its items: the replies that carry its
// texts are built as the camera builds them and must encode into one datagram.
void checkRepliesFit(const json& c, const CameraConfig& camera, uint32_t ip, const std::string& where) {
    // A falsy result from encode is taken as too long, and the blame goes to the largest text the
    // file gave.
    const wire::Message discovery = discoveryReplyMessage(camera, ip, camera.mask, camera.gateway, {}, 0);
    if (!wire::encode(discovery))
        fail(where + "." + largestText(c, camera),
             tooLong("the camera's discovery reply carrying it", discovery));
    // A bare GetItem header is enough to build each item's reply. Every item in the map, defaults
    // included, is checked, and the first one too long is named.
    wire::Header read;
    read.op = wire::Op::GetItem;
    for (const auto& [item, value] : camera.items) {
        const wire::Message reply = itemReplyMessage(camera, ip, read, value);
        if (!wire::encode(reply))
            fail(where + ".items." + std::to_string(item), tooLong("the reply to reading it", reply));
    }
}

// Accepts an unsigned value or a signed one of 0 or more; negative numbers and fractions are
// refused. The error names the object's path, with the key inside the message rather than in a
// dotted path.
std::uint64_t bigInteger(const json& object, const char* key, const std::string& where,
                         std::uint64_t fallback) {
    if (!object.contains(key))
        return fallback;
    const json& value = object[key];
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<int64_t>() >= 0))
        fail(where, std::string(key) + " must be a whole number from 0");
    return value.get<std::uint64_t>();
}

// The camera's slots, the update's timing and the keys whose signatures it trusts.
void readFirmware(const json& c, const std::string& where, CameraConfig& out) {
    if (!c.contains("firmware"))
        return;
    const json& f = c["firmware"];
    const std::string at = where + ".firmware";
    if (!f.is_object())
        fail(at, "must be an object");
    onlyKnownKeys(f, FirmwareKeys, at, "a camera's firmware");
    // fw starts from the camera's firmware defaults, so each key missing from the file keeps its
    // default.
    FirmwareConfig& fw = out.firmware;
    fw.version = text(f, "version", at, fw.version);
    // version is checked after falling back, so a default version is held to the same length rule.
    if (fw.version.isEmpty() || fw.version.size() > int(firmware::MaxVersionLength))
        fail(at, "version must have 1 to 64 characters");
    fw.antiRollback = bigInteger(f, "anti_rollback", at, fw.antiRollback);
    fw.previousVersion = text(f, "previous_version", at, fw.previousVersion);
    fw.freeBytes = bigInteger(f, "free_bytes", at, fw.freeBytes);
    fw.flashBytesPerSecond = bigInteger(f, "flash_bytes_per_second", at, fw.flashBytesPerSecond);
    fw.bootMs = integer(f, "boot_ms", at, fw.bootMs, 0, 600000);
    fw.confirmMs = integer(f, "confirm_ms", at, fw.confirmMs, 0, 3600000);
    if (f.contains("trusted_keys")) {
        if (!f["trusted_keys"].is_array())
            fail(at, "trusted_keys must be a list of public keys (base64 or hex)");
        // Keys are appended in the file's order. A non-string entry becomes nullopt and fails like
        // an unparsable one.
        for (const json& key : f["trusted_keys"]) {
            const auto parsed = key.is_string()
                                    ? firmware::parsePublicKey(QString::fromStdString(key.get<std::string>()))
                                    : std::nullopt;
            if (!parsed)
                fail(at, "trusted_keys: " + key.dump() + " is not a public key (base64 or hex)");
            fw.trustedKeys.push_back(*parsed);
        }
    }
}

CameraConfig readCamera(const json& c, const std::string& where) {
    if (!c.is_object())
        fail(where, "must be an object");
    onlyKnownKeys(c, CameraKeys, where, "a camera");
    CameraConfig out;
    out.mac = macAddress(c, where);
    const uint32_t ip = address(c, where);
    // The address is stored as text rendered from its parsed value, while the number itself is
    // kept for checkRepliesFit.
    out.ip = camera::dottedIPv4(ip);
    out.mask = netmask(c, where, out.mask);
    out.gateway = dottedAddress(c, "gateway", where, out.gateway);
    out.model = text(c, "model", where, out.model);
    // Read after model, so a missing caption takes the model just read, not the default one.
    out.caption = text(c, "caption", where, out.model);
    out.flags = text(c, "flags", where, out.flags);
    out.loginParam = integer(c, "login_param", where, out.loginParam, 0, 65535);
    out.wireless = integer(c, "wireless", where, out.wireless, 0, 1);
    readAdmin(c, where, out);
    readItems(c, where, out);
    readNotTaken(c, where, out);
    out.answers = flag(c, "answers", where, out.answers);
    out.present = flag(c, "present", where, out.present);
    out.behindRouter = flag(c, "behind_router", where, out.behindRouter);
    out.rebootMs = integer(c, "reboot_ms", where, out.rebootMs, 0, 600000);
    readDelay(c, where, out);
    out.lockoutAfter = integer(c, "lockout_after", where, out.lockoutAfter, 0, 1000000);
    out.lockoutMs = integer(c, "lockout_ms", where, out.lockoutMs, 0, 86400000);
    out.loginsPerSecond = integer(c, "logins_per_second", where, out.loginsPerSecond, 0, 1000000);
    // kdf_ops and kdf_mem are bounded below by minimumKdf and above by the Max constants, all cast
    // to int for integer.
    const protocol::auth::KdfParams least = protocol::auth::minimumKdf();
    out.kdf.ops = static_cast<uint32_t>(integer(c, "kdf_ops", where, static_cast<int>(out.kdf.ops),
                                                static_cast<int>(least.ops),
                                                static_cast<int>(protocol::auth::MaxKdfOps)));
    out.kdf.mem = static_cast<uint32_t>(integer(c, "kdf_mem", where, static_cast<int>(out.kdf.mem),
                                                static_cast<int>(least.mem),
                                                static_cast<int>(protocol::auth::MaxKdfMem)));
    readFirmware(c, where, out);
    // This runs last, since it needs every text and item already in place.
    checkRepliesFit(c, out, ip, where);
    return out;
}

} // namespace

std::map<int, QString> defaultItems() {
    std::map<int, QString> items = {{30, "0"}, {35, "0.0.0.0"}, {36, "0.0.0.0"}, {65, "0"}, {66, "2"},
                                    {67, ""},  {68, "0"},       {69, "0"},       {70, "0"}, {71, "0"},
                                    {72, "0"}, {73, "1"},       {83, ""}};
    // Adds 74 to 79 as empty texts alongside the listed ones.
    for (int item = 74; item <= 79; ++item)
        items[item] = "";
    return items;
}

ScenarioConfig parseScenario(const json& scenario) {
    // A missing cameras or hosts key leaves that list empty.
    if (!scenario.is_object())
        fail("(top)", "must be an object with \"cameras\" and \"hosts\"");
    onlyKnownKeys(scenario, ScenarioKeys, "", "a scenario");
    ScenarioConfig out;
    if (scenario.contains("cameras")) {
        if (!scenario["cameras"].is_array())
            fail("cameras", "must be an array");
        for (std::size_t i = 0; i < scenario["cameras"].size(); ++i) {
            out.cameras.push_back(readCamera(scenario["cameras"][i], "cameras[" + std::to_string(i) + "]"));
            // Each camera is compared with every earlier one, so the error names the later of two
            // cameras sharing a MAC.
            for (std::size_t j = 0; j < i; ++j)
                if (out.cameras[j].mac == out.cameras[i].mac)
                    fail("cameras[" + std::to_string(i) + "].mac",
                         "repeats the MAC of cameras[" + std::to_string(j) + "]");
        }
    }
    if (scenario.contains("hosts")) {
        if (!scenario["hosts"].is_array())
            fail("hosts", "must be an array");
        for (std::size_t i = 0; i < scenario["hosts"].size(); ++i) {
            const json& h = scenario["hosts"][i];
            const std::string where = "hosts[" + std::to_string(i) + "]";
            if (!h.is_object())
                fail(where, "must be an object with ip");
            onlyKnownKeys(h, HostKeys, where, "a host");
            // A host gives only ip, which is checked as a camera's ip is.
            out.hosts.push_back(address(h, where));
        }
    }
    return out;
}

} // namespace lumen::sim
