#pragma once
// The camera keeps at most 8 characters of a password. Every box a camera password is typed in — a
// login or a new password — takes no more, and says so (forms/LengthLimitNote.h): a note below the box
// once the text has reached 8 characters, the limit in the box's accessible description, and a longer
// paste refused whole with a message. Cut to 8 without a word, a longer password would be set (or
// tried) as another one, and the camera's web page would later refuse the password the user meant.
//
//   limitPasswordLength(*TxtPassword);   // in the window's constructor, once the box is on the window

#include "forms/TextBox.h"

namespace lumen::app {

inline constexpr int MaxPasswordLength = 8;

void limitPasswordLength(forms::TextBox& box);

} // namespace lumen::app
