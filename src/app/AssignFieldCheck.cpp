/*
 * Checks the assign-addresses form's boxes in order and returns the input for the cameras, or
 * nothing once the first failing box has been rejected. A blank gateway box switches from check to
 * checkHost, and then every found camera's own gateway must fit the new subnet. Next come both DNS
 * boxes, where blank keeps the cameras' setting, and last the admin ID and password, which must
 * not be empty.
 */
#include "app/AssignFieldCheck.h"

#include "app/Text.h"
#include "camera/Addresses.h"

#include <QCoreApplication>

namespace lumen::app {

namespace {

// Looks messages up under the FrmAssignAddresses context, so they share that window's
// translations.
QString tr(const char* text) {
    return QCoreApplication::translate("lumen::app::FrmAssignAddresses", text);
}

// A blank box leaves the cameras' setting as it is (nothing); anything else must be an address.
// False once the box has been rejected.
bool keptOrAddress(forms::TextBox& box, const tasks::AddressRules& rules, const AddressFields::Reject& reject,
                   std::optional<QString>& value) {
    const QString text = TrimSpaces(box.text());
    if (text.isEmpty()) {
        value.reset();
        return true;
    }
    if (!rules.isAddress(text)) {
        // Both boxes passed here are DNS boxes, so the DNS message serves either.
        reject(box, QString::fromLatin1(tasks::kDNSError));
        return false;
    }
    value = text;
    return true;
}

// A blank gateway box: every camera keeps its gateway, so each one's must be a gateway of the new
// subnet. The message names the first camera whose gateway is not.
bool keptGatewaysFit(const NewAddress& address, const std::vector<camera::FoundDevice>& cameras,
                     const tasks::AddressRules& rules, forms::TextBox& gatewayBox,
                     const AddressFields::Reject& reject) {
    for (const camera::FoundDevice& c : cameras) {
        const QString gateway = tasks::AddressRules::orNoAddress(TrimSpaces(c.gateway));
        if (rules.isGatewayFor(gateway, address.ip, address.mask))
            continue;
        const uint32_t network = *camera::parseIPv4(address.ip) & *camera::parseIPv4(address.mask);
        reject(gatewayBox,
               tr("The Gateway box is blank, so each camera would keep its own gateway, but "
                  "camera %1 has %2, which is not a gateway of the new subnet %3/%4. Enter "
                  "the gateway the cameras should use, or 0.0.0.0 for none.")
                   .arg(camera::colonMac(c.mac), c.gateway, camera::dottedIPv4(network), address.mask));
        return false;
    }
    return true;
}

bool filledIn(forms::TextBox& box, const QString& message, const AddressFields::Reject& reject) {
    // Untrimmed: a box holding only spaces counts as filled, and its text is passed on as typed.
    if (!box.text().isEmpty())
        return true;
    reject(box, message);
    return false;
}

} // namespace

std::optional<AssignInput> checkAssignBoxes(const AssignBoxes& boxes, const tasks::AddressRules& rules,
                                            const AddressFields::Reject& reject,
                                            const std::vector<camera::FoundDevice>& cameras) {
    const AddressFields fields(rules, reject);
    const bool gatewayKept = TrimSpaces(boxes.gateway.text()).isEmpty();
    const std::optional<NewAddress> address = gatewayKept
                                                  ? fields.checkHost(boxes.first, boxes.mask)
                                                  : fields.check(boxes.first, boxes.mask, boxes.gateway);
    if (!address)
        return std::nullopt;
    if (gatewayKept && !keptGatewaysFit(*address, cameras, rules, boxes.gateway, reject))
        return std::nullopt;
    AssignInput input;
    input.first = address->ip;
    input.settings.mask = address->mask;
    // nullopt tells the caller to leave each camera's gateway as it is.
    input.settings.gateway = gatewayKept ? std::nullopt : std::optional<QString>(address->gateway);
    if (!keptOrAddress(boxes.dns1, rules, reject, input.settings.dns1) ||
        !keptOrAddress(boxes.dns2, rules, reject, input.settings.dns2))
        return std::nullopt;
    if (!filledIn(boxes.adminId,
                  tr("Enter the cameras' administrator ID in Admin ID; no camera has been changed."),
                  reject) ||
        !filledIn(boxes.password,
                  tr("Enter the cameras' administrator password in Password; no camera has been changed."),
                  reject))
        return std::nullopt;
    input.settings.loginId = boxes.adminId.text();
    input.settings.password = boxes.password.text();
    return input;
}

} // namespace lumen::app
