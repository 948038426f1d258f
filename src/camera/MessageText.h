#pragma once
// Reading and writing a message's fields as the client's Qt side needs them: texts as QString (UTF-8
// on the wire) and fixed-size byte fields as arrays. Internal to the camera client.

#include "camera/ProtocolNames.h"

#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace lumen::camera {

inline QString fromUtf8(const std::optional<std::string>& text) {
    return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

inline std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The field's value when it has exactly N bytes.
template <std::size_t N> std::optional<std::array<uint8_t, N>> fixed(const wire::Message& m, wire::Field f) {
    const wire::Bytes* b = m.get(f);
    if (!b || b->size() != N)
        return std::nullopt;
    std::array<uint8_t, N> out;
    std::copy(b->begin(), b->end(), out.begin());
    return out;
}

} // namespace lumen::camera
