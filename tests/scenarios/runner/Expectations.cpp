// The expectation steps of a scenario: each compares what a person would see, or what the cameras
// received, with the step and fails with both when they differ.

#include "JsonText.h"
#include "ScenarioRun.h"
#include "StateFields.h"
#include "StepFailure.h"
#include "app/Text.h"
#include "app/WizardState.h"
#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/ListBox.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace lumen::scenarios {

namespace {

using nlohmann::json;

// Turns a list of texts into a JSON array, so that expectEqual can compare lists and print them in
// its failure message.
json textList(const QStringList& texts) {
    json list = json::array();
    for (const QString& text : texts)
        list.push_back(jtext(text));
    return list;
}

// The entries added to a recorder's list since the last check, and the mark moved past them.
template <class T, class Convert>
json sinceLastCheck(const std::vector<T>& all, std::size_t& checked, Convert convert) {
    // Converts entries from index checked to the end. With five entries and checked at 3, entries
    // 3 and 4 are returned and checked becomes 5; when nothing is new the result is an empty
    // array.
    json fresh = json::array();
    for (std::size_t i = checked; i < all.size(); ++i)
        fresh.push_back(convert(all[i]));
    checked = all.size();
    return fresh;
}

bool isIPv4(const QString& text) {
    // QHostAddress alone also accepts IPv6 text; requiring exactly three dots keeps only the
    // dotted four-part form, and any other text is looked up as a MAC.
    return QHostAddress(text).protocol() == QHostAddress::IPv4Protocol && text.count(QLatin1Char('.')) == 3;
}

} // namespace

// Boxes are checked in the order they were shown: each call takes the next unchecked box and
// advances messagesChecked_, so one step matches exactly one box.
void ScenarioRun::checkMessage(const json& step, bool checkText) {
    const auto& shownMessages = recorders_.messages->shown;
    if (messagesChecked_ >= shownMessages.size()) {
        fail(checkText ? QStringLiteral("no message box was shown (expected \"%1\")")
                             .arg(qtext(step.at("expect_message")))
                       : QStringLiteral("no message box was shown"));
    }
    const forms::RecordedMessage& message = shownMessages[messagesChecked_++];
    if (checkText)
        expectEqual(QStringLiteral("the message text"), jtext(message.text), step.at("expect_message"));
    // Without "title" in the step the box must carry app::kMsgTitle; without "style" it must have
    // style 16.
    const json title = step.contains("title") ? step.at("title") : json(app::kMsgTitle);
    expectEqual(QStringLiteral("the title of message \"%1\"").arg(message.text), jtext(message.title), title);
    expectEqual(QStringLiteral("the style of message \"%1\"").arg(message.text), message.style,
                step.value("style", 16));
}

void ScenarioRun::expectMessage(const json& step) {
    checkMessage(step, true);
}

void ScenarioRun::expectAnyMessage(const json& step) {
    checkMessage(step, false);
}

// messagesChecked_ is left where it is; every box past it is listed by its text, so the failure
// shows what the scenario did not expect.
void ScenarioRun::expectNoMessage(const json&) {
    const auto& shownMessages = recorders_.messages->shown;
    if (messagesChecked_ < shownMessages.size()) {
        QStringList unchecked;
        for (std::size_t i = messagesChecked_; i < shownMessages.size(); ++i)
            unchecked << shownMessages[i].text;
        fail(QStringLiteral("unchecked message boxes were shown: %1").arg(shown(textList(unchecked))));
    }
}

void ScenarioRun::expectVisible(const json& step) {
    QStringList expected;
    for (const json& name : step.at("expect_visible"))
        expected << qtext(name);
    // Sorting the expected names lets a step list them in any order; the program's list is
    // compared as visibleForms returns it.
    expected.sort();
    expectEqual(QStringLiteral("the visible windows"), textList(program().forms.visibleForms()),
                textList(expected));
}

void ScenarioRun::expectText(const json& step) {
    const QString path = qtext(step.at("expect_text"));
    QWidget& control = lookup_->control(path);
    QString text;
    // The casts are tried in this order and the first that fits gives the text; a control of none
    // of these kinds fails the step instead of being compared as empty.
    if (auto* box = qobject_cast<QLineEdit*>(&control))
        text = box->text();
    else if (auto* label = qobject_cast<QLabel*>(&control))
        text = label->text();
    else if (auto* combo = qobject_cast<QComboBox*>(&control))
        text = combo->currentText();
    else if (auto* button = qobject_cast<QAbstractButton*>(&control))
        text = button->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(&control))
        text = frame->title();
    else
        fail(QStringLiteral("%1 has no text to check").arg(path));
    expectEqual(QStringLiteral("the text of %1").arg(path), jtext(text), step.at("equals"));
}

void ScenarioRun::expectIndex(const json& step) {
    const QString path = qtext(step.at("expect_index"));
    QWidget& control = lookup_->control(path);
    int index = 0;
    // A combo box reports its ListIndex and a list its SelectedRow, so both can be checked with
    // the same step.
    if (auto* combo = qobject_cast<forms::ComboBox*>(&control))
        index = combo->ListIndex();
    else if (auto* list = qobject_cast<forms::ListBox*>(&control))
        index = list->SelectedRow();
    else
        fail(QStringLiteral("%1 is not a combo box or list").arg(path));
    expectEqual(QStringLiteral("the selected index of %1").arg(path), index, step.at("equals"));
}

void ScenarioRun::expectValue(const json& step) {
    const QString path = qtext(step.at("expect_value"));
    QWidget& control = lookup_->control(path);
    json value;
    if (auto* check = qobject_cast<forms::CheckBox*>(&control))
        value = check->value();
    else if (auto* option = qobject_cast<forms::OptionButton*>(&control))
        value = option->value();
    else
        fail(QStringLiteral("%1 is not a check box or option button").arg(path));
    expectEqual(QStringLiteral("the value of %1").arg(path), value, step.at("equals"));
}

void ScenarioRun::expectEnabled(const json& step) {
    const QString path = qtext(step.at("expect_enabled"));
    expectEqual(QStringLiteral("%1 enabled").arg(path), lookup_->control(path).isEnabled(),
                step.at("equals"));
}

void ScenarioRun::expectMaxLength(const json& step) {
    const QString path = qtext(step.at("expect_max_length"));
    // The typed lookup fails with the control's actual class when it is not a text box.
    const auto& box = lookup_->control<forms::TextBox>(path, "text box");
    expectEqual(QStringLiteral("the maximum length of %1").arg(path), box.maxTypedLength(),
                step.at("equals"));
}

void ScenarioRun::expectFocus(const json& step) {
    const QString path = qtext(step.at("expect_focus"));
    QWidget& control = lookup_->control(path);
    // focusWidget() is null when no widget has focus, and pathOf then reports "(none)".
    QWidget* focused = QApplication::focusWidget();
    if (focused != &control)
        fail(QStringLiteral("the keyboard focus is on %1, expected %2")
                 .arg(ControlLookup::pathOf(focused), path));
}

// The list is always FrmMain.List; each row is read as three cells, each trimmed of spaces before
// comparison.
void ScenarioRun::expectRows(const json& step) {
    const auto& list = lookup_->control<forms::ListBox>(QStringLiteral("FrmMain.List"), "list");
    json rows = json::array();
    for (int row = 0; row < list.RowCount(); ++row) {
        json cells = json::array();
        for (int column = 0; column < 3; ++column)
            cells.push_back(jtext(app::TrimSpaces(list.CellText(row, column))));
        rows.push_back(cells);
    }
    json expected = step.at("expect_rows");
    // The list is in the order the replies came in; on a wire that loses some of them a camera heard
    // only from a later probe comes later, so there only the rows themselves are compared.
    if (options_.lossPercent > 0 && expected.is_array()) {
        std::sort(rows.begin(), rows.end());
        std::sort(expected.begin(), expected.end());
    }
    expectEqual(QStringLiteral("the camera list"), rows, expected);
}

void ScenarioRun::expectState(const json& step) {
    // Each member named in the step is compared on its own; a name the wizard state does not have
    // fails the step instead of being skipped.
    for (const auto& [name, expected] : step.at("expect_state").items()) {
        const QString member = QString::fromStdString(name);
        const std::optional<json> actual = stateField(program().state, member);
        if (!actual)
            fail(QStringLiteral("the wizard state has no member %1").arg(member));
        expectEqual(member, *actual, expected);
    }
}

void ScenarioRun::expectPointer(const json& step) {
    // Only Busy reads as "busy"; any other pointer state reads as "default".
    const bool busy = recorders_.pointer->current() == forms::Pointer::Busy;
    expectEqual(QStringLiteral("the mouse pointer"), busy ? "busy" : "default", step.at("expect_pointer"));
}

void ScenarioRun::expectUrls(const json& step) {
    // Only URLs opened since the last expect_urls step are compared, so each step checks the next
    // batch.
    const json opened = sinceLastCheck(recorders_.shell->opened, urlsChecked_, jtext);
    expectEqual(QStringLiteral("the URLs opened"), opened, step.at("expect_urls"));
}

void ScenarioRun::expectSleeps(const json& step) {
    // The recorded waits, in milliseconds, since the last expect_sleeps step.
    const json slept =
        sinceLastCheck(recorders_.sleeper->sleeps, sleepsChecked_, [](int ms) { return json(ms); });
    expectEqual(QStringLiteral("the waits (ms)"), slept, step.at("expect_sleeps"));
}

// A camera's requests are those that name its MAC, and those that name no MAC but its address. A
// camera given by its IP address takes every request to that address.
void ScenarioRun::expectOps(const json& step) {
    const json& check = step.at("expect_ops");
    const QString camera = qtext(check.at("camera"));
    // A text in dotted IPv4 form names a camera by its address; any other text is taken as a MAC.
    const bool byAddress = isIPv4(camera);
    QStringList addresses;
    if (byAddress) {
        addresses << camera;
    } else {
        // The address the simulator reports for the camera now, so requests sent to it after a
        // change of address are counted.
        const std::optional<sim::CameraView> view = simulator().camera(camera);
        if (!view)
            fail(QStringLiteral("the segment has no camera %1").arg(camera));
        addresses << view->ip;
        // initialIPs_ is keyed by the upper-case MAC; adding the starting address also counts
        // requests sent before the camera's address changed.
        if (const auto initial = initialIPs_.find(camera.toUpper()); initial != initialIPs_.end())
            addresses << initial->second;
    }
    const std::vector<sim::JournalEntry> journal = simulator().journal();
    // Each camera has its own mark, keyed by the upper-case name so that spellings of a MAC in
    // different cases share it; a new mark starts at journalFrom, which skips the entries of
    // earlier scenarios on an external simulator.
    std::size_t& checked = opsChecked_.try_emplace(camera.toUpper(), site_->journalFrom).first->second;
    json ops = json::array();
    for (std::size_t i = checked; i < journal.size(); ++i) {
        const sim::JournalEntry& entry = journal[i];
        // An entry that names a MAC belongs to this camera only when it is the same MAC, ignoring
        // case; an entry with no MAC belongs to it when it was sent to one of its addresses.
        const bool toIt = byAddress ? entry.ip == camera
                                    : entry.mac.compare(camera, Qt::CaseInsensitive) == 0 ||
                                          (entry.mac.isEmpty() && addresses.contains(entry.ip));
        if (toIt)
            ops.push_back(jtext(entry.op));
    }
    // The mark moves past every entry read, so the next check of this camera sees only requests
    // that came later.
    checked = journal.size();
    const json& expected = check.at("ops");
    // On a wire that loses frames the program asks more than on a clean one (whether a change whose
    // answer was lost took, and what a camera that fell silent holds): there the requests expected must
    // all come, in their order, among the others.
    if (options_.lossPercent > 0 && expected.is_array()) {
        // Ordered subsequence check: with ops [a, x, b, c] and expected [a, b], found reaches 2
        // and the step passes; with expected [b, a], found stops at 1 and the full comparison
        // below fails, showing both lists.
        std::size_t found = 0;
        for (const json& op : ops)
            if (found < expected.size() && op == expected[found])
                ++found;
        if (found == expected.size())
            return;
    }
    expectEqual(QStringLiteral("the requests to %1").arg(camera), ops, expected);
}

void ScenarioRun::expectProbes(const json& step) {
    // Only addresses probed since the last expect_probes step are compared.
    const json probed = sinceLastCheck(simulator().probes(), probesChecked_, jtext);
    expectEqual(QStringLiteral("the addresses probed"), probed, step.at("expect_probes"));
}

void ScenarioRun::expectCamera(const json& step) {
    const json& check = step.at("expect_camera");
    const QString mac = qtext(check.at("camera"));
    const std::optional<sim::CameraView> view = simulator().camera(mac);
    if (!view)
        fail(QStringLiteral("the segment has no camera %1").arg(mac));
    // Each field is compared only when the step names it, so a step can check just the address.
    const std::pair<const char*, QString> fields[] = {
        {"ip", view->ip}, {"mask", view->mask}, {"gateway", view->gateway}};
    for (const auto& [field, value] : fields)
        if (check.contains(field))
            expectEqual(QStringLiteral("the %1 of camera %2").arg(QString::fromLatin1(field), mac),
                        jtext(value), check.at(field));
    // The simulator is asked whether the password matches; the password itself is never read back.
    if (check.contains("password") && !simulator().passwordIs(mac, qtext(check.at("password"))))
        fail(QStringLiteral("the administrator password of camera %1 is not %2")
                 .arg(mac, shown(check.at("password"))));
    // A step without "items" checks none; an item the camera lacks compares as null, so a step can
    // expect null to show that an item is absent.
    const json items = check.value("items", json::object());
    for (const auto& [item, expected] : items.items()) {
        const auto value = view->items.find(std::stoi(item));
        const json actual = value == view->items.end() ? json(nullptr) : jtext(value->second);
        expectEqual(QStringLiteral("item %1 of camera %2").arg(QString::fromStdString(item), mac), actual,
                    expected);
    }
}

void ScenarioRun::expectEnded(const json& step) {
    // Compares whether the program has ended with the step's "expect_ended" value.
    expectEqual(QStringLiteral("the program ended"), program().forms.ended(), step.at("expect_ended"));
}

} // namespace lumen::scenarios
