#pragma once
// The simulator of a camsim process, reached through its control socket (camsim --control PATH; the
// requests are in docs/simulator.md). One connection, opened in the constructor; each call
// sends one request and waits for its reply.

#include "SimulatorView.h"

#include <nlohmann/json.hpp>
#include <string>

namespace lumen::scenarios {

class ControlSocketView : public SimulatorView {
public:
    // Throws std::runtime_error when nothing answers at the path.
    explicit ControlSocketView(const QString& path);
    ~ControlSocketView() override;
    ControlSocketView(const ControlSocketView&) = delete;
    ControlSocketView& operator=(const ControlSocketView&) = delete;

    std::vector<sim::JournalEntry> journal() override;
    std::vector<QString> probes() override;
    std::optional<sim::CameraView> camera(const QString& mac) override;
    void setCamera(const QString& mac, std::optional<bool> answers, std::optional<bool> present,
                   const std::optional<QString>& ip) override;
    bool passwordIs(const QString& mac, const QString& password) override;

private:
    // The reply to one request; throws std::runtime_error when there is none or it is an error.
    nlohmann::json ask(const nlohmann::json& request);
    std::string readLine();

    QString path_;
    int fd_ = -1;
    std::string received_; // bytes after the last complete reply
};

} // namespace lumen::scenarios
