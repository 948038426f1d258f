#pragma once
// How the runner runs every scenario: where the cameras are and what it keeps.

#include "camera/ClientSettings.h"

#include <QString>
#include <optional>

namespace lumen::scenarios {

struct RunOptions {
    // When set, every window is saved as <folder>/<scenario>-<window>.png the first time it is seen.
    QString screenshotFolder;

    // Where the cameras are. By default a simulator of the runner's own per scenario; with `segment`
    // an external simulator already serving the scenario's segment, whose control socket `control`
    // (if given) answers for it; with `lan` a namespace test bed per scenario, built by `testbed`.
    std::optional<camera::ClientSettings> segment;
    QString control;
    bool lan = false;
    QString testbed;
    // With `lan`: the share of frames the bed loses at random, each way, between the workstation and
    // the cameras, from the moment the program has listed them (the client then keeps its real retry
    // policy, with short first waits).
    int lossPercent = 0;
};

} // namespace lumen::scenarios
