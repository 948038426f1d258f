#pragma once
// What a scenario reads from and changes in the simulator serving its cameras, wherever it runs: in
// the runner's own process or as a camsim reached through its control socket. Used from the runner's
// main thread only. A view that cannot answer throws, saying why.

#include "Simulator.h"
#include "StepFailure.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumen::scenarios {

class SimulatorView {
public:
    virtual ~SimulatorView() = default;

    virtual std::vector<sim::JournalEntry> journal() = 0; // every request so far, in arrival order
    virtual std::vector<QString> probes() = 0;            // addresses asked about, in order
    virtual std::optional<sim::CameraView> camera(const QString& mac) = 0;
    virtual void setCamera(const QString& mac, std::optional<bool> answers, std::optional<bool> present,
                           const std::optional<QString>& ip) = 0;
    virtual bool passwordIs(const QString& mac, const QString& password) = 0;
};

// A Simulator of the runner's own, on a free loopback port from construction on.
class InProcessView : public SimulatorView {
public:
    explicit InProcessView(const nlohmann::json& segment) : simulator_(segment) { simulator_.start(); }
    quint16 port() const { return simulator_.port(); }

    std::vector<sim::JournalEntry> journal() override { return simulator_.journal(); }
    std::vector<QString> probes() override { return simulator_.probes(); }
    std::optional<sim::CameraView> camera(const QString& mac) override { return simulator_.camera(mac); }
    void setCamera(const QString& mac, std::optional<bool> answers, std::optional<bool> present,
                   const std::optional<QString>& ip) override {
        simulator_.setCamera(mac, answers, present, ip);
    }
    bool passwordIs(const QString& mac, const QString& password) override {
        return simulator_.passwordIs(mac, password);
    }

private:
    sim::Simulator simulator_;
};

// An external simulator the runner was given no way to reach: every question fails the step.
class UnreachableView : public SimulatorView {
public:
    std::vector<sim::JournalEntry> journal() override { unreachable(); }
    std::vector<QString> probes() override { unreachable(); }
    std::optional<sim::CameraView> camera(const QString&) override { unreachable(); }
    void setCamera(const QString&, std::optional<bool>, std::optional<bool>,
                   const std::optional<QString>&) override {
        unreachable();
    }
    bool passwordIs(const QString&, const QString&) override { unreachable(); }

private:
    [[noreturn]] static void unreachable() {
        fail(QStringLiteral("this step reads or changes the simulator, which runs outside the runner "
                            "(--segment); give the runner its control socket with --control PATH"));
    }
};

} // namespace lumen::scenarios
