#pragma once
// Address ranges for a search by unicast (cameras behind routers, on other VLANs): a range is given
// as CIDR, "10.20.0.0/22", and stands for its host addresses. A range larger than a /16 is refused,
// so that one search never sends more than 65,536 probes into a site's network.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumen::camera {

// The host addresses of one range, first to last inclusive.
struct AddressRange {
    uint32_t first = 0;
    uint32_t last = 0;
    QString text; // as given, for messages
    uint64_t size() const { return uint64_t(last) - first + 1; }
    bool operator==(const AddressRange& other) const { return first == other.first && last == other.last; }
};

// The largest range a search takes, as a prefix length: a /16.
inline constexpr int WidestRangePrefix = 16;

// Parses "A.B.C.D/N" (a bare address is a /32). The host addresses of a /N up to /30 leave out the
// network and broadcast addresses; a /31 and a /32 are all hosts. An address that is not the
// range's first (10.20.1.5/22) stands for the range it lies in. Nothing, with the sentence to show in
// `error`, for a text that is no range or a range wider than a /16.
std::optional<AddressRange> parseAddressRange(const QString& text, QString* error);

// Parses each text; the ranges, or nothing with the first error.
std::optional<std::vector<AddressRange>> parseAddressRanges(const QStringList& texts, QString* error);

// Every host address of the ranges once, in the order the ranges give them.
std::vector<uint32_t> hostAddresses(const std::vector<AddressRange>& ranges);

} // namespace lumen::camera
