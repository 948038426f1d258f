/*
 * Reads the refresh switch and interval from the settings store and writes back only the switch; a
 * null store means defaults on read and no write at all.
 */
#include "app/RefreshSettings.h"

#include <algorithm>

namespace lumen::app {

namespace {
const QString kRefreshKey = QStringLiteral("list/refresh");
const QString kRefreshSecondsKey = QStringLiteral("list/refreshSeconds");
} // namespace

RefreshSettings recallRefresh(const forms::SettingsStore* settings) {
    RefreshSettings refresh;
    if (!settings)
        return refresh;
    if (const QVariant on = settings->value(kRefreshKey); on.isValid())
        refresh.on = on.toBool();
    bool isNumber = false;
    const int seconds = settings->value(kRefreshSecondsKey).toInt(&isNumber);
    // A value that is not a number keeps the default; 2 becomes 5 and 900 becomes 300.
    if (isNumber)
        refresh.seconds = std::clamp(seconds, RefreshSettings::MinSeconds, RefreshSettings::MaxSeconds);
    return refresh;
}

void rememberRefreshOn(forms::SettingsStore* settings, bool on) {
    if (settings)
        settings->setValue(kRefreshKey, on);
}

} // namespace lumen::app
