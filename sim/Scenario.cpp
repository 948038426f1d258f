#include "Scenario.h"

#include "camera/Addresses.h"

#include <stdexcept>

namespace lumen::sim {

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::invalid_argument("scenario: " + where + ": " + what);
}

QString text(const json& object, const char* key, const std::string& where, const QString& fallback) {
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_string())
        fail(where + "." + key, "must be a string");
    return QString::fromStdString(object[key].get<std::string>());
}

int integer(const json& object, const char* key, const std::string& where, int fallback, int min, int max) {
    if (!object.contains(key))
        return fallback;
    const json& v = object[key];
    if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max)
        fail(where + "." + key,
             "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return v.get<int>();
}

bool flag(const json& object, const char* key, const std::string& where, bool fallback) {
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_boolean())
        fail(where + "." + key, "must be true or false");
    return object[key].get<bool>();
}

uint32_t address(const json& object, const std::string& where) {
    if (!object.contains("ip") || !object["ip"].is_string())
        fail(where + ".ip", "is required and must be a string");
    const auto ip = camera::parseIPv4(QString::fromStdString(object["ip"].get<std::string>()));
    if (!ip)
        fail(where + ".ip", "must be a dotted IPv4 address");
    return *ip;
}

void readDelay(const json& c, const std::string& where, CameraConfig& out) {
    if (!c.contains("reply_delay_ms"))
        return;
    const json& d = c["reply_delay_ms"];
    const std::string at = where + ".reply_delay_ms";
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

CameraConfig readCamera(const json& c, const std::string& where) {
    if (!c.is_object())
        fail(where, "must be an object");
    CameraConfig out;
    if (!c.contains("mac") || !c["mac"].is_string())
        fail(where + ".mac", "is required and must be a string");
    const auto mac = camera::parseMac(QString::fromStdString(c["mac"].get<std::string>()));
    if (!mac || c["mac"].get<std::string>().find(':') == std::string::npos)
        fail(where + ".mac", "must be six hex pairs joined by \":\"");
    out.mac = *mac;
    out.ip = camera::dottedIPv4(address(c, where));
    out.mask = text(c, "mask", where, out.mask);
    out.gateway = text(c, "gateway", where, out.gateway);
    out.model = text(c, "model", where, out.model);
    out.caption = text(c, "caption", where, out.model);
    out.flags = text(c, "flags", where, out.flags);
    out.loginParam = integer(c, "login_param", where, out.loginParam, 0, 65535);
    out.wireless = integer(c, "wireless", where, out.wireless, 0, 1);
    if (c.contains("admin")) {
        const json& a = c["admin"];
        if (!a.is_object())
            fail(where + ".admin", "must be an object with id and password");
        out.adminId = text(a, "id", where + ".admin", out.adminId);
        out.adminPassword = text(a, "password", where + ".admin", out.adminPassword);
    }
    out.items = defaultItems();
    if (c.contains("items")) {
        if (!c["items"].is_object())
            fail(where + ".items", "must be an object of get-item numbers");
        for (const auto& [key, value] : c["items"].items()) {
            bool ok = false;
            const int item = QString::fromStdString(key).toInt(&ok);
            if (!ok || item < 0)
                fail(where + ".items." + key, "the key must be a get-item number");
            if (!value.is_string())
                fail(where + ".items." + key, "must be a string");
            out.items[item] = QString::fromStdString(value.get<std::string>());
        }
    }
    out.answers = flag(c, "answers", where, out.answers);
    out.present = flag(c, "present", where, out.present);
    out.rebootMs = integer(c, "reboot_ms", where, out.rebootMs, 0, 600000);
    readDelay(c, where, out);
    out.lockoutAfter = integer(c, "lockout_after", where, out.lockoutAfter, 0, 1000000);
    out.lockoutMs = integer(c, "lockout_ms", where, out.lockoutMs, 0, 86400000);
    return out;
}

} // namespace

std::map<int, QString> defaultItems() {
    std::map<int, QString> items = {{30, "0"}, {35, "0.0.0.0"}, {36, "0.0.0.0"}, {65, "0"}, {66, "2"},
                                    {67, ""},  {68, "0"},       {69, "0"},       {70, "0"}, {71, "0"},
                                    {72, "0"}, {73, "1"},       {83, ""}};
    for (int item = 74; item <= 79; ++item)
        items[item] = "";
    return items;
}

ScenarioConfig parseScenario(const json& scenario) {
    if (!scenario.is_object())
        fail("(top)", "must be an object with \"cameras\" and \"hosts\"");
    ScenarioConfig out;
    if (scenario.contains("cameras")) {
        if (!scenario["cameras"].is_array())
            fail("cameras", "must be an array");
        for (std::size_t i = 0; i < scenario["cameras"].size(); ++i) {
            out.cameras.push_back(readCamera(scenario["cameras"][i], "cameras[" + std::to_string(i) + "]"));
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
            out.hosts.push_back(address(h, where));
        }
    }
    return out;
}

} // namespace lumen::sim
