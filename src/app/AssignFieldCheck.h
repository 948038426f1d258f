#pragma once
// The boxes of the Assign Addresses window, checked in the order the user reads them before any camera
// is touched: the first address and the mask (the address page's rules), the gateway, the DNS
// servers, then the administrator login. A batch never erases a setting the user left blank: a blank
// DNS box leaves each camera's server as it is, and a blank gateway keeps each camera's own gateway,
// which must then suit the new subnet.
//
//   const AssignBoxes boxes{*TxtFirstAddress, *TxtSubnetMask, *TxtGateway, *TxtDNS1, *TxtDNS2,
//                           *TxtAdminID, *TxtPassword};
//   const std::optional<AssignInput> input = checkAssignBoxes(boxes, rules_, reject, checkedCameras);
//   if (!input)
//       return; // the first box that failed has been rejected, with a message saying what to enter

#include "app/AddressFields.h"
#include "camera/FoundDevice.h"
#include "tasks/BatchAssign.h"

#include <optional>
#include <vector>

namespace lumen::app {

struct AssignBoxes {
    forms::TextBox& first;
    forms::TextBox& mask;
    forms::TextBox& gateway;
    forms::TextBox& dns1;
    forms::TextBox& dns2;
    forms::TextBox& adminId;
    forms::TextBox& password;
};

struct AssignInput {
    QString first;                 // the first camera's new address
    tasks::BatchSettings settings; // mask, gateway and DNS servers as given, and the login
};

std::optional<AssignInput> checkAssignBoxes(const AssignBoxes& boxes, const tasks::AddressRules& rules,
                                            const AddressFields::Reject& reject,
                                            const std::vector<camera::FoundDevice>& cameras);

} // namespace lumen::app
