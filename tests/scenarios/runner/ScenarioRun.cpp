/*
 * Runs one scenario: it sets up the cameras from the scenario's segment, builds a program whose
 * services are the recorders in recorders_, and feeds the program the steps one by one. Each step
 * is a JSON object with exactly one key from the steps() table, which maps that key to a member
 * function; the step's other keys are that function's arguments. Every step advances the person
 * clock by a second. Then settle() delivers pending events, waits for the windows' background work
 * and saves screenshots of windows seen for the first time. The first step that throws ends the
 * run with a message naming that step.
 */
#include "ScenarioRun.h"

#include "JsonText.h"
#include "StepFailure.h"
#include "UserActions.h"
#include "app/RefreshSettings.h"
#include "camera/CameraClient.h"
#include "forms/TextBox.h"
#include "wizard/Windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>

namespace lumen::scenarios {

namespace {

// Replaces each run of characters other than ASCII letters, digits, '_' and '-' with a single '-',
// so a scenario name can go into a file name: "Add camera: 2" becomes "Add-camera-2".
QString fileSafe(const QString& text) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    return QString(text).replace(unsafe, QStringLiteral("-"));
}

} // namespace

// scenario_ is kept as a reference, so the caller's JSON must live at least as long as this run.
ScenarioRun::ScenarioRun(const nlohmann::json& scenario, RunOptions options)
    : scenario_(scenario), options_(std::move(options)) {
    name_ = scenario_.contains("name") ? qtext(scenario_.at("name")) : QStringLiteral("(unnamed)");
}

ScenarioRun::~ScenarioRun() {
    // The windows go first (their camera clients with them), then the segment they talked to.
    lookup_.reset();
    program_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    site_.reset();
}

const std::map<std::string, ScenarioRun::Step>& ScenarioRun::steps() {
    // Built once, on first use. Each key maps to the member that runs it, so a new kind of step
    // needs an entry here as well as its member function.
    static const std::map<std::string, Step> all = {
        {"start", &ScenarioRun::start},
        {"select", &ScenarioRun::select},
        {"double_click", &ScenarioRun::doubleClick},
        {"click", &ScenarioRun::click},
        {"type", &ScenarioRun::type},
        {"choose", &ScenarioRun::choose},
        {"close", &ScenarioRun::close},
        {"set_camera", &ScenarioRun::setCamera},
        {"press", &ScenarioRun::press},
        {"tick", &ScenarioRun::tick},
        {"wait", &ScenarioRun::wait},
        {"expect_marks", &ScenarioRun::expectMarks},
        {"expect_tooltip", &ScenarioRun::expectTooltip},
        {"expect_message", &ScenarioRun::expectMessage},
        {"expect_any_message", &ScenarioRun::expectAnyMessage},
        {"expect_no_message", &ScenarioRun::expectNoMessage},
        {"expect_visible", &ScenarioRun::expectVisible},
        {"expect_text", &ScenarioRun::expectText},
        {"expect_index", &ScenarioRun::expectIndex},
        {"expect_value", &ScenarioRun::expectValue},
        {"expect_enabled", &ScenarioRun::expectEnabled},
        {"expect_max_length", &ScenarioRun::expectMaxLength},
        {"expect_focus", &ScenarioRun::expectFocus},
        {"expect_rows", &ScenarioRun::expectRows},
        {"expect_state", &ScenarioRun::expectState},
        {"expect_pointer", &ScenarioRun::expectPointer},
        {"expect_urls", &ScenarioRun::expectUrls},
        {"expect_sleeps", &ScenarioRun::expectSleeps},
        {"expect_ops", &ScenarioRun::expectOps},
        {"expect_probes", &ScenarioRun::expectProbes},
        {"expect_camera", &ScenarioRun::expectCamera},
        {"expect_ended", &ScenarioRun::expectEnded},
    };
    return all;
}

std::optional<QString> ScenarioRun::run() {
    try {
        const nlohmann::json& segment = scenario_.at("segment");
        // The cameras' starting addresses, keyed by upper-cased MAC so that lookups do not depend
        // on the case a scenario writes; a segment without cameras yields none.
        for (const nlohmann::json& camera : segment.value("cameras", nlohmann::json::array()))
            initialIPs_[qtext(camera.at("mac")).toUpper()] = qtext(camera.at("ip"));
        site_ = openCameraSite(segment, options_);
    } catch (const std::exception& error) {
        return QStringLiteral("the segment cannot be set up: %1").arg(QString::fromUtf8(error.what()));
    }
    // The probe count starts at the site's probesFrom, so expect_probes reads only what comes
    // after it.
    probesChecked_ = site_->probesFrom;
    // The subnets of the computer the program runs on, as the scenario sets them (none by default).
    for (const nlohmann::json& subnet : scenario_.value("subnets", nlohmann::json::array())) {
        const auto parsed = QHostAddress::parseSubnet(qtext(subnet));
        if (parsed.second < 0)
            return QStringLiteral("the subnet %1 is not ADDRESS/PREFIX").arg(qtext(subnet));
        recorders_.subnets->list.push_back(parsed);
    }
    // The list refreshes by itself only where a scenario ticks its box: a refresh every 15 s of the
    // runner's real time would come at no step in particular.
    app::rememberRefreshOn(recorders_.settings.get(), false);
    // As the program does: its windows' clients share what they learn (routes, sessions).
    program_ = std::make_unique<app::Program>(recorders_.bundle(camera::clientFactory(site_->settings)),
                                              wizard::registerWindows);
    // Both clocks read personClockMs_ through this, and the destructor resets program_ while the
    // run still exists. After three steps the wall clock shows 14:00:03.
    program_->forms.setClock([this] { return personClockMs_; });
    program_->forms.setWallClock([this] { return scenarioStartTime().addMSecs(personClockMs_); });
    lookup_ = std::make_unique<ControlLookup>(program_->forms);

    // A scenario without steps runs none and passes once its segment and subnets are set up.
    const nlohmann::json stepList = scenario_.value("steps", nlohmann::json::array());
    for (std::size_t index = 0; index < stepList.size(); ++index) {
        const nlohmann::json& step = stepList[index];
        try {
            runStep(step);
        } catch (const StepFailure& failure) {
            // Steps are numbered from 1 in messages and shown as compact JSON, as in step 2
            // {"click":"FrmMain.Ok"}: followed by the reason. The std::exception handler below
            // sees only what the two handlers before it do not catch.
            return QStringLiteral("step %1 %2: %3")
                .arg(index + 1)
                .arg(shown(step), QString::fromUtf8(failure.what()));
        } catch (const nlohmann::json::exception& error) {
            return QStringLiteral("step %1 %2 is malformed: %3")
                .arg(index + 1)
                .arg(shown(step), QString::fromUtf8(error.what()));
        } catch (const std::exception& error) {
            return QStringLiteral("step %1 %2 raised: %3")
                .arg(index + 1)
                .arg(shown(step), QString::fromUtf8(error.what()));
        }
    }
    return std::nullopt;
}

void ScenarioRun::runStep(const nlohmann::json& step) {
    if (!step.is_object())
        fail(QStringLiteral("a step is an object"));
    Step action = nullptr;
    // Keys that are not in the table are arguments and are skipped, so {"select": "FrmMain.List",
    // "row": 2} runs select. A second known key fails the step rather than picking one of them.
    for (const auto& [key, value] : step.items()) {
        const auto known = steps().find(key);
        if (known == steps().end())
            continue;
        if (action)
            fail(QStringLiteral("a step holds one action or expectation, this one several"));
        action = known->second;
    }
    if (!action)
        fail(QStringLiteral("no known action or expectation in this step"));
    // The clock moves before the action runs, so each step takes a person's second; tick and wait
    // add their own time on top of it.
    personClockMs_ += 1000;
    (this->*action)(step);
    // Runs only when the action did not throw.
    settle();
}

// Lets windows unloaded by a handler go, and the window system catch up, as between two user actions;
// work a window runs in the background is waited for, as a user waits for its result.
void ScenarioRun::settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    constexpr int BackgroundWorkLimitMs = 120000;
    QDeadlineTimer limit(BackgroundWorkLimitMs);
    // Waits in 50 ms slices for as long as any window reports background work, up to 120 s in all,
    // delivering deferred deletions on each pass; without a program_ there is nothing to wait for.
    while (program_ && program_->forms.backgroundWork() > 0) {
        if (limit.hasExpired())
            fail(QStringLiteral("the work a window started in the background did not end within %1 s")
                     .arg(BackgroundWorkLimitMs / 1000));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Screenshots come last, so they show windows after their background work has ended.
    takeScreenshots();
}

void ScenarioRun::takeScreenshots() {
    if (options_.screenshotFolder.isEmpty() || !program_)
        return;
    for (const QString& window : program_->forms.visibleForms()) {
        // Each window is shot once per run, at the first settle that finds it visible. It is noted
        // before the save, so a failed save is not repeated. Scenario "Add camera" and window
        // FrmMain give Add-camera-FrmMain.png.
        if (screenshotsTaken_.contains(window))
            continue;
        screenshotsTaken_ << window;
        const QString file =
            QDir(options_.screenshotFolder).filePath(fileSafe(name_) + QLatin1Char('-') + window + ".png");
        if (!program_->forms.form(window).grab().save(file))
            fail(QStringLiteral("could not save the screenshot %1").arg(file));
    }
}

app::Program& ScenarioRun::program() {
    // program_ and site_ are set in run(), so these two accessors serve only while steps run.
    return *program_;
}

SimulatorView& ScenarioRun::simulator() {
    return *site_->simulator;
}

// ---- Actions ----

void ScenarioRun::start(const nlohmann::json&) {
    program().start();
    // The wire starts losing frames once the first list is shown: scenarios pick cameras by their row,
    // and the rows come in the order of the replies.
    if (options_.lossPercent > 0 && site_->bed) {
        settle();
        // A refused fault fails the step with the bed's own explanation.
        if (!site_->bed->fault({QStringLiteral("loss"), QString::number(options_.lossPercent)}))
            fail(site_->bed->faultError());
    }
}

void ScenarioRun::select(const nlohmann::json& step) {
    // clickRow with false is a single click; doubleClick passes true.
    clickRow(lookup_->reachable<forms::ListBox>(qtext(step.at("select")), "list"), step.at("row").get<int>(),
             false);
}

void ScenarioRun::doubleClick(const nlohmann::json& step) {
    // Without a row, the named control is a button to double-click; with one, it is a list whose
    // row is double-clicked.
    if (!step.contains("row")) {
        doubleClickButton(lookup_->reachable<QAbstractButton>(qtext(step.at("double_click")), "button"),
                          program_->forms);
        return;
    }
    clickRow(lookup_->reachable<forms::ListBox>(qtext(step.at("double_click")), "list"),
             step.at("row").get<int>(), true);
}

void ScenarioRun::click(const nlohmann::json& step) {
    clickButton(
        lookup_->reachable<QAbstractButton>(qtext(step.at("click")), "button, check box or option button"));
}

void ScenarioRun::type(const nlohmann::json& step) {
    QWidget& control = lookup_->reachable(qtext(step.at("type")));
    // An editable combo box is typed into through its line edit. A non-editable one has no line
    // edit and fails like any other control that is not a text box.
    QLineEdit* box = qobject_cast<QLineEdit*>(&control);
    if (auto* combo = qobject_cast<QComboBox*>(&control))
        box = combo->lineEdit();
    if (!box)
        fail(QStringLiteral("%1 is not a text box").arg(qtext(step.at("type"))));
    typeInto(*box, qtext(step.at("text")));
}

void ScenarioRun::choose(const nlohmann::json& step) {
    chooseItem(lookup_->reachable<forms::ComboBox>(qtext(step.at("choose")), "combo box"),
               step.at("index").get<int>());
}

void ScenarioRun::close(const nlohmann::json& step) {
    forms::Form& form = lookup_->window(qtext(step.at("close")));
    if (!form.isVisible())
        fail(QStringLiteral("%1 is not visible, so it has no close box to click").arg(form.objectName()));
    closeWindow(form);
}

void ScenarioRun::press(const nlohmann::json& step) {
    pressKey(qtext(step.at("press")), program_->forms);
}

void ScenarioRun::setCamera(const nlohmann::json& step) {
    const nlohmann::json& change = step.at("set_camera");
    const QString mac = qtext(change.at("camera"));
    // The camera must exist in the simulator, so a misspelt MAC fails the step instead of reaching
    // setCamera.
    if (!simulator().camera(mac))
        fail(QStringLiteral("the segment has no camera %1").arg(mac));
    // Each of answers, present and ip is set only if the step gives it, and is otherwise passed as
    // an empty optional.
    std::optional<bool> answers, present;
    if (change.contains("answers"))
        answers = change.at("answers").get<bool>();
    if (change.contains("present"))
        present = change.at("present").get<bool>();
    std::optional<QString> ip;
    if (change.contains("ip"))
        ip = qtext(change.at("ip"));
    simulator().setCamera(mac, answers, present, ip);
}

} // namespace lumen::scenarios
