#pragma once
// Text forms of MAC and IPv4 addresses as the wizard, the scenarios and the wire use them.

#include "camera/ProtocolNames.h"

#include <QString>
#include <optional>

namespace lumen::camera {

// "0.5.93.1.2.3" (six decimal numbers, the form the wizard handles) or "00:05:5D:01:02:03".
std::optional<wire::Mac> parseMac(const QString& text);
QString decimalMac(const wire::Mac& mac); // "0.5.93.1.2.3"
QString colonMac(const wire::Mac& mac);   // "00:05:5D:01:02:03"
// The colon form of a MAC text in either form; a text that is no MAC comes back as it was.
QString colonMac(const QString& mac);
bool isZeroMac(const wire::Mac& mac);

// Strict dotted IPv4: four decimal numbers 0..255 of at most three digits, nothing else.
std::optional<uint32_t> parseIPv4(const QString& text);
QString dottedIPv4(uint32_t address);

} // namespace lumen::camera
