#pragma once
// Whether the main window refreshes its list by itself, and how often: kept in the settings file.

#include "forms/Services.h"

namespace lumen::app {

struct RefreshSettings {
    static constexpr int DefaultSeconds = 15;
    static constexpr int MinSeconds = 5;
    static constexpr int MaxSeconds = 300;
    bool on = true;
    int seconds = DefaultSeconds; // within MinSeconds..MaxSeconds
};

// What the settings file says; a missing or unusable value takes the default, an interval outside
// the bounds the nearest bound.
// (No store: the defaults, and nothing remembered.)
RefreshSettings recallRefresh(const forms::SettingsStore* settings);
void rememberRefreshOn(forms::SettingsStore* settings, bool on);

} // namespace lumen::app
