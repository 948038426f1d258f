#include "CameraSite.h"

#include "ControlSocketView.h"

#include <stdexcept>

namespace lumen::scenarios {

namespace {

// Answers on loopback or a test bed's wire come at once: short waits keep a scenario fast, and a
// camera that does not answer costs under a second; they stay long enough for a machine busy with
// other work.
camera::ClientSettings shortWaits(camera::ClientSettings settings) {
    settings.replyTimeoutMs = 100;
    settings.tries = 3;
    settings.searchProbesMs = {0, 100, 300};
    settings.searchQuietMs = 200;
    settings.searchMaxMs = 1500;
    return settings;
}

std::unique_ptr<CameraSite> inProcess(const nlohmann::json& segment) {
    auto site = std::make_unique<CameraSite>();
    auto simulator = std::make_unique<InProcessView>(segment);
    site->settings =
        shortWaits(camera::ClientSettings::segment(QHostAddress(QHostAddress::LocalHost), simulator->port()));
    site->simulator = std::move(simulator);
    return site;
}

std::unique_ptr<CameraSite> external(const RunOptions& options) {
    auto site = std::make_unique<CameraSite>();
    site->settings = shortWaits(*options.segment);
    if (options.control.isEmpty()) {
        site->simulator = std::make_unique<UnreachableView>();
        return site;
    }
    site->simulator = std::make_unique<ControlSocketView>(options.control);
    site->journalFrom = site->simulator->journal().size();
    site->probesFrom = site->simulator->probes().size();
    return site;
}

std::unique_ptr<CameraSite> lan(const nlohmann::json& segment, const RunOptions& options) {
    auto site = std::make_unique<CameraSite>();
    site->bed =
        std::make_unique<testbed::LanBed>(std::vector<nlohmann::json>{segment}, QString(),
                                          std::vector<testbed::LanBed::RoutedSubnet>{}, options.testbed);
    if (!site->bed->ready())
        throw std::runtime_error(site->bed->why().toStdString());
    // Sockets the program opens from here on are on the bed's network.
    site->workstation.emplace(site->bed->value(QStringLiteral("WORKSTATION_NS")));
    site->settings = shortWaits(camera::ClientSettings::lan());
    if (options.lossPercent > 0) {
        // The loss itself starts once the program has listed the cameras (ScenarioRun::start).
        // Every try of the program's own policy, and a search as long as it needs.
        const camera::ClientSettings policy;
        site->settings.tries = policy.tries;
        site->settings.searchMaxMs = policy.searchMaxMs;
    }
    site->settings.interfaces = {site->bed->value(QStringLiteral("INTERFACE_0"))};
    site->simulator = std::make_unique<ControlSocketView>(site->bed->value(QStringLiteral("CONTROL_0")));
    return site;
}

} // namespace

std::unique_ptr<CameraSite> openCameraSite(const nlohmann::json& segment, const RunOptions& options) {
    if (options.lan)
        return lan(segment, options);
    if (options.segment)
        return external(options);
    return inProcess(segment);
}

} // namespace lumen::scenarios
