#pragma once
// Where one scenario's cameras are, as the runner's options choose (RunOptions.h): the settings of the
// program's camera clients and the view of the simulator serving the cameras. Built when the scenario
// starts; destroyed after its program, which may still hold sockets on a test bed's network.

#include "RunOptions.h"
#include "SimulatorView.h"
#include "testbed/EnterNamespace.h"
#include "testbed/LanBed.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumen::scenarios {

struct CameraSite {
    camera::ClientSettings settings;
    // --lan: the bed, and this thread in its workstation's namespace; destroyed last, after the view's
    // connection into it, the thread leaving the namespace before the bed goes.
    std::unique_ptr<testbed::LanBed> bed;
    std::optional<testbed::EnterNamespace> workstation;
    std::unique_ptr<SimulatorView> simulator;
    // An external simulator served earlier scenarios too: its journal and probes before these
    // positions are theirs.
    std::size_t journalFrom = 0;
    std::size_t probesFrom = 0;
};

// Throws std::runtime_error saying why the cameras cannot be set up.
std::unique_ptr<CameraSite> openCameraSite(const nlohmann::json& segment, const RunOptions& options);

} // namespace lumen::scenarios
