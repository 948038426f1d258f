#pragma once
// One wizard scenario: its cameras set up from its segment where the options say (CameraSite.h), a
// fresh program pointed at them with the recording services, and its steps run in order until the
// first one that fails.

#include "CameraSite.h"
#include "ControlLookup.h"
#include "RunOptions.h"
#include "app/Program.h"
#include "forms/RecordingServices.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumen::scenarios {

// When a scenario's program starts, by the clock its windows show (LiveListSteps.cpp).
QDateTime scenarioStartTime();

class ScenarioRun {
public:
    ScenarioRun(const nlohmann::json& scenario, RunOptions options);
    ~ScenarioRun();

    // Nothing when every step passed, otherwise which step failed and what differed.
    std::optional<QString> run();

private:
    using Step = void (ScenarioRun::*)(const nlohmann::json& step);
    static const std::map<std::string, Step>& steps();
    void runStep(const nlohmann::json& step);
    void settle();
    void takeScreenshots();

    // Actions (ScenarioRun.cpp).
    void start(const nlohmann::json& step);
    void select(const nlohmann::json& step);
    void doubleClick(const nlohmann::json& step);
    void click(const nlohmann::json& step);
    void type(const nlohmann::json& step);
    void choose(const nlohmann::json& step);
    void close(const nlohmann::json& step);
    void setCamera(const nlohmann::json& step);
    void press(const nlohmann::json& step);
    // The live list's clock and timer (LiveListSteps.cpp).
    void tick(const nlohmann::json& step);
    void wait(const nlohmann::json& step);
    void expectMarks(const nlohmann::json& step);
    void expectTooltip(const nlohmann::json& step);

    // Expectations (Expectations.cpp).
    void expectMessage(const nlohmann::json& step);
    void expectAnyMessage(const nlohmann::json& step);
    void expectNoMessage(const nlohmann::json& step);
    void expectVisible(const nlohmann::json& step);
    void expectText(const nlohmann::json& step);
    void expectIndex(const nlohmann::json& step);
    void expectValue(const nlohmann::json& step);
    void expectEnabled(const nlohmann::json& step);
    void expectMaxLength(const nlohmann::json& step);
    void expectFocus(const nlohmann::json& step);
    void expectRows(const nlohmann::json& step);
    void expectState(const nlohmann::json& step);
    void expectPointer(const nlohmann::json& step);
    void expectUrls(const nlohmann::json& step);
    void expectSleeps(const nlohmann::json& step);
    void expectOps(const nlohmann::json& step);
    void expectProbes(const nlohmann::json& step);
    void expectCamera(const nlohmann::json& step);
    void expectEnded(const nlohmann::json& step);

    void checkMessage(const nlohmann::json& step, bool checkText);
    app::Program& program();
    SimulatorView& simulator();

    const nlohmann::json& scenario_;
    RunOptions options_;
    QString name_;
    std::unique_ptr<CameraSite> site_;
    forms::RecordingServices recorders_;
    std::unique_ptr<app::Program> program_;
    std::unique_ptr<ControlLookup> lookup_;

    // How far each "since the last check" expectation has read.
    std::size_t messagesChecked_ = 0;
    std::size_t urlsChecked_ = 0;
    std::size_t sleepsChecked_ = 0;
    std::size_t probesChecked_ = 0;
    std::map<QString, std::size_t> opsChecked_; // by camera (upper case), into the simulator's journal
    std::map<QString, QString> initialIPs_;     // by MAC (upper case), from the segment
    QStringList screenshotsTaken_;
    // The program's clock for how long ago a window was shown: a person's step takes a second, the
    // two clicks of a double click happen at once.
    qint64 personClockMs_ = 0;
};

} // namespace lumen::scenarios
