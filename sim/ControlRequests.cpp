/*
 * Turns one line of text into one JSON reply. answerControlRequest parses the line, finds the
 * handler named by its "request" field in a fixed table and returns that handler's result.
 * Handlers read their arguments through small checkers (text, optionalFlag, number, wholeNumber,
 * knownCamera), which throw BadRequest with a message saying what was expected.
 * answerControlRequest catches that, and any other std::exception, and turns it into {"error":
 * text}. Requests that change something answer {"ok": true}; queries put their result under a key
 * named after the request.
 */
#include "ControlRequests.h"

#include "JournalText.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace lumen::sim {

namespace {

using nlohmann::json;

// A request that names something wrong; its text is the reply's "error".
struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a required string field. A missing key and a non-string value, such as a number or null,
// both throw the same BadRequest.
QString text(const json& request, const char* key) {
    if (!request.contains(key) || !request[key].is_string())
        throw BadRequest(std::string("\"") + key + "\" is required and must be a string");
    return QString::fromStdString(request[key].get<std::string>());
}

// Has three outcomes: an absent key gives nullopt, so the caller leaves that setting as it is; a
// JSON boolean gives its value; anything else, even 0 or the string "true", throws.
std::optional<bool> optionalFlag(const json& request, const char* key) {
    if (!request.contains(key))
        return std::nullopt;
    if (!request[key].is_boolean())
        throw BadRequest(std::string("\"") + key + "\" must be true or false");
    return request[key].get<bool>();
}

// The MAC of a camera the segment has.
QString knownCamera(const Simulator& simulator, const json& request) {
    // Checked up front so that a mistyped MAC is answered with an error that names it.
    const QString mac = text(request, "camera");
    if (!simulator.camera(mac))
        throw BadRequest("no simulated camera has the MAC " + mac.toStdString());
    return mac;
}

// Lists every entry the simulator's journal holds, in its order, each converted by journalJson.
// The request's other fields are ignored.
json journal(Simulator& simulator, const json&) {
    json entries = json::array();
    for (const JournalEntry& entry : simulator.journal())
        entries.push_back(journalJson(entry));
    return {{"journal", entries}};
}

json probes(Simulator& simulator, const json&) {
    json addresses = json::array();
    for (const QString& address : simulator.probes())
        addresses.push_back(address.toStdString());
    return {{"probes", addresses}};
}

// Unlike the other camera requests, an unknown MAC is not an error here: the reply is {"camera":
// null}. Items are keyed by their number written in decimal, because JSON object keys must be
// strings; for example, item 7 becomes "7".
json camera(Simulator& simulator, const json& request) {
    const std::optional<CameraView> view = simulator.camera(text(request, "camera"));
    if (!view)
        return {{"camera", nullptr}};
    json items = json::object();
    for (const auto& [item, value] : view->items)
        items[std::to_string(item)] = value.toStdString();
    return {{"camera",
             {{"mac", view->mac.toStdString()},
              {"ip", view->ip.toStdString()},
              {"mask", view->mask.toStdString()},
              {"gateway", view->gateway.toStdString()},
              {"items", items}}}};
}

json setCamera(Simulator& simulator, const json& request) {
    const QString mac = knownCamera(simulator, request);
    // "ip", "answers" and "present" each stay nullopt when absent, so set_camera changes only the
    // fields the request names.
    std::optional<QString> ip;
    if (request.contains("ip"))
        ip = text(request, "ip");
    simulator.setCamera(mac, optionalFlag(request, "answers"), optionalFlag(request, "present"), ip);
    return {{"ok", true}};
}

json passwordIs(Simulator& simulator, const json& request) {
    const QString mac = knownCamera(simulator, request);
    return {{"password_is", simulator.passwordIs(mac, text(request, "password"))}};
}

// Accepts integers from 0 to 3600000 inclusive, a range that keeps get<int>() within int. Values
// such as 1.5, -1 or "10" throw.
int number(const json& request, const char* key) {
    if (!request.contains(key) || !request[key].is_number_integer() || request[key].get<int64_t>() < 0 ||
        request[key].get<int64_t>() > 3600000)
        throw BadRequest(std::string("\"") + key + "\" is required and must be a whole number from 0");
    return request[key].get<int>();
}

// is_number_unsigned holds only for non-negative integers, so -1 and 2.0 are refused. There is no
// upper bound: any value up to the full 64-bit range passes.
std::uint64_t wholeNumber(const json& request, const char* key) {
    if (!request.contains(key) || !request[key].is_number_unsigned())
        throw BadRequest(std::string("\"") + key + "\" is required and must be a whole number from 0");
    return request[key].get<std::uint64_t>();
}

// "at": "offset" (with "offset": payload bytes held), "verifying" or "switch".
void firmwarePowerCut(Simulator& simulator, const QString& mac, const json& request) {
    // Only "offset" reads a further field; the other two choices ignore an "offset" if one is
    // present.
    const QString at = text(request, "at");
    if (at == QLatin1String("offset"))
        simulator.firmwareFault(mac, FirmwareFault::CutAtOffset, wholeNumber(request, "offset"));
    else if (at == QLatin1String("verifying"))
        simulator.firmwareFault(mac, FirmwareFault::CutVerifying);
    else if (at == QLatin1String("switch"))
        simulator.firmwareFault(mac, FirmwareFault::CutSwitching);
    else
        throw BadRequest("unknown \"at\" \"" + at.toStdString() + "\"; known: offset, verifying, switch");
}

json firmware(Simulator& simulator, const json& request) {
    const auto view = simulator.firmware(knownCamera(simulator, request));
    // The name tables are indexed by each enum's integer value, so their order must follow the
    // values of the matching enums; for example, state 3 is reported as
    // "installed_pending_reboot".
    static const char* const states[] = {"idle", "receiving", "verifying", "installed_pending_reboot",
                                         "awaiting_confirmation"};
    static const char* const slotNames[] = {"empty", "partial", "complete", "previous"};
    static const char* const outcomes[] = {"none", "confirmed", "not_confirmed", "boot_failed",
                                           "verify_failed"};
    return {{"firmware",
             {{"running", view->running.toStdString()},
              {"anti_rollback", view->rollback},
              {"state", states[static_cast<int>(view->state)]},
              {"other_slot", slotNames[static_cast<int>(view->otherSlot)]},
              {"other_version", view->otherVersion.toStdString()},
              {"received", view->received},
              {"last_outcome", outcomes[static_cast<int>(view->outcome)]},
              {"silent", view->silent}}}};
}

// {"request": "fault", "camera": MAC, "fault": "power_cut" | "power_cut_after" (with "op") |
//  "stall" (with "ms") | "fall_silent_after" (with "replies") | "none"}
json fault(Simulator& simulator, const json& request) {
    // Each known name leads to exactly one Simulator call. Only stall and fall_silent_after read a
    // bounded number, slow_flash reads an unbounded one, and firmware_power_cut hands over to
    // firmwarePowerCut for its "at". An unknown name throws before anything changes.
    const QString mac = knownCamera(simulator, request);
    const QString kind = text(request, "fault");
    if (kind == QLatin1String("power_cut"))
        simulator.powerCut(mac);
    else if (kind == QLatin1String("power_cut_after"))
        simulator.powerCutAfter(mac, text(request, "op"));
    else if (kind == QLatin1String("stall"))
        simulator.stall(mac, number(request, "ms"));
    else if (kind == QLatin1String("fall_silent_after"))
        simulator.fallSilentAfter(mac, number(request, "replies"));
    else if (kind == QLatin1String("none"))
        simulator.clearFaults(mac);
    else if (kind == QLatin1String("firmware_boot_fails"))
        simulator.firmwareFault(mac, FirmwareFault::BootFails);
    else if (kind == QLatin1String("firmware_never_returns"))
        simulator.firmwareFault(mac, FirmwareFault::NeverReturns);
    else if (kind == QLatin1String("firmware_power_cut"))
        firmwarePowerCut(simulator, mac, request);
    else if (kind == QLatin1String("slow_flash"))
        simulator.setFlashSpeed(mac, wholeNumber(request, "bytes_per_second"));
    else
        throw BadRequest("unknown fault \"" + kind.toStdString() +
                         "\"; known: power_cut, power_cut_after, stall, fall_silent_after, none, "
                         "firmware_boot_fails, firmware_never_returns, firmware_power_cut, slow_flash");
    return {{"ok", true}};
}

using Handler = std::function<json(Simulator&, const json&)>;

const std::map<std::string, Handler>& handlers() {
    // Built once, on first use, as a function-local static. The names here must stay in step with
    // the list quoted in answerControlRequest's error text.
    static const std::map<std::string, Handler> all = {
        {"journal", journal},        {"probes", probes}, {"camera", camera},     {"set_camera", setCamera},
        {"password_is", passwordIs}, {"fault", fault},   {"firmware", firmware},
    };
    return all;
}

} // namespace

// Every failure returns an object with "error" instead of throwing. Parse errors are caught first
// so that their message gets a prefix; then any other std::exception is caught, BadRequest
// included.
json answerControlRequest(Simulator& simulator, const std::string& line) {
    try {
        const json request = json::parse(line);
        // Valid JSON that is not an object, such as an array or a bare string, is refused here,
        // and so is an object whose "request" is not a string.
        if (!request.is_object() || !request.contains("request") || !request["request"].is_string())
            throw BadRequest(
                "a request is a JSON object with a \"request\" name, e.g. {\"request\": \"journal\"}");
        const std::string name = request["request"].get<std::string>();
        const auto handler = handlers().find(name);
        if (handler == handlers().end())
            throw BadRequest("unknown request \"" + name +
                             "\"; known: journal, probes, camera, set_camera, password_is, fault, firmware");
        return handler->second(simulator, request);
    } catch (const json::parse_error& error) {
        return {{"error", std::string("the request is not valid JSON: ") + error.what()}};
    } catch (const std::exception& error) {
        return {{"error", error.what()}};
    }
}

} // namespace lumen::sim
