#pragma once
// The names the user knows the written settings by, as a message lists them ("DNS 1", "SSID"),
// by set-item number.

#include <QString>
#include <cstdint>

namespace lumen::apply {

QString settingName(int32_t setItem);

} // namespace lumen::apply
