#pragma once
// The whole program against the camera simulator, over real UDP on loopback: the fixture of the
// window tests that need real cameras (restarts, logins, the batch).

#include "Simulator.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "kit/GuiTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <memory>

namespace lumen::test {

// Lets the windows' workers report until `done` holds (false after a minute).
inline bool runEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class SegmentTest : public GuiTest {
protected:
    void startOn(const nlohmann::json& scenario) {
        sim = std::make_unique<sim::Simulator>(scenario);
        sim->start();
        startProgram();
    }
    // The program afresh over the same simulator, as a user starts it again.
    void startProgram() {
        program.reset();
        settle();
        camera::ClientSettings settings = camera::ClientSettings::segment(sim->host(), sim->port());
        // Three tries (700 ms): a camera that reboots longer than that is silent to a request.
        settings.replyTimeoutMs = 100;
        settings.tries = 3;
        settings.searchQuietMs = 150;
        // Clients that share what they learned, as the program's: a camera found by range is then
        // reached at its address by every window.
        start(camera::clientFactory(settings));
    }
    // The requests a camera received, discovery and probes aside.
    QStringList opsOf(const QString& mac) {
        QStringList ops;
        for (const sim::JournalEntry& entry : sim->journal())
            if (entry.mac == mac)
                ops << entry.op;
        return ops;
    }
    std::unique_ptr<sim::Simulator> sim;
};

} // namespace lumen::test
