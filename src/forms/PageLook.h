#pragma once
// The look every wizard window shares: a banner across the top with the window's heading, and the
// page buttons (Back, Next, Exit / Restart) in fixed places at the bottom right of a 640 × 480 page.

#include <QRect>
#include <QString>

class QWidget;

namespace lumen::forms::look {

inline constexpr int BannerHeight = 72;
inline constexpr int Margin = 20;
inline constexpr int ButtonWidth = 100;
inline constexpr int ButtonHeight = 34;

// Adds the banner (heading in large type, an optional line below it) to the top of a window.
QWidget* addBanner(QWidget* window, const QString& heading, const QString& subheading = QString());
// The name of the line that says which camera a window works on; filled in each time the window is
// shown (FormApplication::setBeforeShow).
inline constexpr const char* CameraLineName = "LblCamera";
// Adds that line under the banner's subheading.
void addCameraLine(QWidget* banner);
// Where page button slot 0, 1 or 2 (left to right, e.g. Back, Next, Exit) sits on a 640 × 480 page.
QRect pageButton(int slot);
// The area between the banner and the buttons, for the page's own controls.
QRect pageContent();

} // namespace lumen::forms::look
