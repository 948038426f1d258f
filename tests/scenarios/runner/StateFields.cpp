/*
 * Looks up a WizardState value by the name a scenario uses and returns it as JSON, or nothing for
 * an unknown name. CamLoginInfo is read through the state's camLoginInfo(row) accessor, so it is
 * handled first, both as a whole list and as one indexed entry. Every other name goes through a
 * table of pointers to members, held as a variant because members differ in type. std::visit then
 * reads the member, turning texts into JSON strings with jtext and passing integers through as
 * numbers.
 */
#include "StateFields.h"

#include "JsonText.h"

#include <QRegularExpression>
#include <map>
#include <variant>

namespace lumen::scenarios {

namespace {

using app::WizardState;
using Member = std::variant<QString WizardState::*, int16_t WizardState::*, int32_t WizardState::*>;

// Built once, on the first call, as a function-local static. Each entry's pointer type must be one
// of the variant's three alternatives, so a member of any other type fails to compile here rather
// than at lookup. Names are matched exactly and case-sensitively.
const std::map<QString, Member>& members() {
    static const std::map<QString, Member> all = {
        {"MsgTitle", &WizardState::MsgTitle},
        {"CamCount", &WizardState::CamCount},
        {"SelCamMAC", &WizardState::SelCamMAC},
        {"SelCamIP", &WizardState::SelCamIP},
        {"SelCamSubnetMask", &WizardState::SelCamSubnetMask},
        {"SelCamGateway", &WizardState::SelCamGateway},
        {"SelCamFlags", &WizardState::SelCamFlags},
        {"SelCamLoginInfo", &WizardState::SelCamLoginInfo},
        {"CamIPAssignment", &WizardState::CamIPAssignment},
        {"CamDNS1", &WizardState::CamDNS1},
        {"CamDNS2", &WizardState::CamDNS2},
        {"CamIsWireless", &WizardState::CamIsWireless},
        {"CamWlanEnable", &WizardState::CamWlanEnable},
        {"CamWlanMode", &WizardState::CamWlanMode},
        {"CamWlanESSID", &WizardState::CamWlanESSID},
        {"CamWlanChannel", &WizardState::CamWlanChannel},
        {"CamWlanAuth", &WizardState::CamWlanAuth},
        {"CamWlanSecurity", &WizardState::CamWlanSecurity},
        {"CamWlanEncryption", &WizardState::CamWlanEncryption},
        {"CamWlanKeyFormat", &WizardState::CamWlanKeyFormat},
        {"CamWlanDefaultKey", &WizardState::CamWlanDefaultKey},
        {"CamWlanKey1", &WizardState::CamWlanKey1},
        {"CamWlanKey2", &WizardState::CamWlanKey2},
        {"CamWlanKey3", &WizardState::CamWlanKey3},
        {"CamWlanKey4", &WizardState::CamWlanKey4},
        {"CamWlanKey5", &WizardState::CamWlanKey5},
        {"AdminID", &WizardState::AdminID},
        {"AdminPassword", &WizardState::AdminPassword},
        {"ChangePassword", &WizardState::ChangePassword},
        {"NewAdminID", &WizardState::NewAdminID},
        {"NewAdminPassword", &WizardState::NewAdminPassword},
        {"NewIPAddress", &WizardState::NewIPAddress},
        {"NewSubnetMask", &WizardState::NewSubnetMask},
        {"NewGateway", &WizardState::NewGateway},
        {"NewDNS1", &WizardState::NewDNS1},
        {"NewDNS2", &WizardState::NewDNS2},
    };
    return all;
}

} // namespace

std::optional<nlohmann::json> stateField(const WizardState& state, const QString& name) {
    if (name == QLatin1String("CamLoginInfo")) {
        nlohmann::json listed = nlohmann::json::array();
        // The row count is CamCount, so a CamCount of 0 or below gives an empty array. With
        // CamCount 3 the array holds the entries of rows 0, 1 and 2, in that order.
        for (int row = 0; row < state.CamCount; ++row)
            listed.push_back(jtext(state.camLoginInfo(row)));
        return listed;
    }
    // Anchored at both ends, so "CamLoginInfo(2)" captures "2". Forms such as "CamLoginInfo( 2)"
    // or "CamLoginInfo(-1)" do not match; they fall through to the table, which has no such name,
    // so the result is nullopt.
    static const QRegularExpression entry(QStringLiteral(R"(^CamLoginInfo\((\d+)\)$)"));
    if (const QRegularExpressionMatch row = entry.match(name); row.hasMatch())
        return jtext(state.camLoginInfo(row.captured(1).toInt()));

    const auto member = members().find(name);
    if (member == members().end())
        return std::nullopt;
    return std::visit(
        [&state](auto pointer) -> nlohmann::json {
            // if constexpr picks the branch per variant alternative at compile time. A QString
            // member is converted through jtext, while int16_t and int32_t members convert
            // implicitly to JSON numbers.
            const auto& value = state.*pointer;
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return jtext(value);
            else
                return value;
        },
        member->second);
}

} // namespace lumen::scenarios
