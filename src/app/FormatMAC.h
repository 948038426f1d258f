#pragma once
#include <QString>

namespace lumen::app {

// Turns the camera-access component's MAC text, six decimal numbers joined by "." ("0.5.93.1.2.3"),
// into six two-digit upper-case hexadecimal groups joined by spaces ("00 05 5D 01 02 03"). Pieces
// after the sixth are ignored. A text with fewer than six pieces, or a piece that is not a decimal
// number, has no such form: it is returned unchanged, so the list still tells cameras apart.
QString FormatMAC(const QString& mac);

} // namespace lumen::app
