/*
 * Checks the address settings a file holds, in settingTable order, with the same AddressRules the
 * windows use, built on an engine made per call. passes judges one setting and reads ip and mask
 * from the same map, so an ip can be checked against its mask and a gateway against its subnet.
 * The first setting that fails becomes the sentence returned.
 */
#include "tasks/SettingValueRules.h"

#include "tasks/AddressRules.h"
#include "tasks/CameraSettings.h"
#include "tasks/Text.h"

namespace lumen::tasks {

namespace {

QString valueOf(const std::map<QString, QString>& values, const char* name) {
    const auto found = values.find(QLatin1String(name));
    return found == values.end() ? QString() : found->second;
}

bool has(const std::map<QString, QString>& values, const char* name) {
    return values.count(QLatin1String(name)) != 0;
}

// Whether a present address setting passes; the gateway is judged against ip and mask only when the
// file holds both and they pass.
bool passes(const AddressRules& rules, const std::map<QString, QString>& values, const QString& name) {
    // at throws for an absent name; firstBadAddress calls this only for names it has found.
    const QString text = values.at(name);
    const QString ip = valueOf(values, "ip");
    const QString mask = valueOf(values, "mask");
    // The subnet counts as known only when ip and mask are both present and valid and ip is
    // neither the network nor the broadcast address. Otherwise a gateway is judged as an address
    // alone.
    const bool subnetKnown = has(values, "ip") && has(values, "mask") && rules.isHostAddress(ip) &&
                             rules.isSubnetMask(mask) && !rules.isNetworkOrBroadcast(ip, mask);
    // An ip fails when it is the network or broadcast address of a present, valid mask. With no
    // mask or a bad one, only its form counts, and a bad mask then fails on its own turn.
    if (name == QLatin1String("ip"))
        return rules.isHostAddress(text) &&
               !(has(values, "mask") && rules.isSubnetMask(mask) && rules.isNetworkOrBroadcast(text, mask));
    if (name == QLatin1String("mask"))
        return rules.isSubnetMask(text);
    if (name == QLatin1String("gateway"))
        return rules.isAddress(AddressRules::orNoAddress(text)) &&
               (!subnetKnown || rules.isGatewayFor(AddressRules::orNoAddress(text), ip, mask));
    // dns1 and dns2 reach here and are checked as addresses only.
    return rules.isAddress(AddressRules::orNoAddress(text));
}

bool isAddressSetting(const QString& name) {
    for (const char* address : {"ip", "mask", "gateway", "dns1", "dns2"})
        if (name == QLatin1String(address))
            return true;
    return false;
}

} // namespace

QString firstBadAddress(const std::map<QString, QString>& values) {
    regex::RegExprEngine engine;
    const AddressRules rules(engine);
    // The table order decides which bad setting is named when several fail, for example ip before
    // gateway if both are wrong.
    for (const SettingInfo& setting : settingTable()) {
        const QString name = QString::fromLatin1(setting.name);
        if (!isAddressSetting(name) || !has(values, setting.name))
            continue;
        if (!passes(rules, values, name))
            return tr("The setting \"%1\" in the file is not a valid address for it (\"%2\"). Correct it in "
                      "the file, or save the settings from a camera again.")
                .arg(name, values.at(name));
    }
    return {};
}

} // namespace lumen::tasks
