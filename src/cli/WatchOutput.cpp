/*
 * Turns one change of the watched list into printable lines, either text built from
 * space-separated words or a single JSON object dumped on one line. changeLines picks the format.
 * textLines and jsonOf each switch on the change's kind and read only what that kind uses: the
 * device for added, changed and gone, the fields for changed, and the address and MACs for clash.
 */
#include "cli/WatchOutput.h"

#include "camera/Addresses.h"
#include "cli/ListOutput.h"

#include <QStringList>
#include <nlohmann/json.hpp>

namespace lumen::cli {

namespace {

using Kind = tasks::ListChange::Kind;
using nlohmann::ordered_json;

// A value a device reported, as one word of a text line: fit for a terminal, and "" when empty, so
// that every line of a kind has the same number of words (a model may hold spaces all the same).
QString word(const QString& value) {
    return value.isEmpty() ? QStringLiteral("\"\"") : printable(value);
}

std::vector<std::string> textLines(const tasks::ListChange& change) {
    const QString mac = camera::colonMac(change.device.mac);
    const auto line = [](const QStringList& words) { return words.join(QLatin1Char(' ')).toStdString(); };
    switch (change.kind) {
    case Kind::Added:
        return {line({QStringLiteral("added"), mac, word(change.device.ip), word(change.device.model)})};
    case Kind::Changed: {
        std::vector<std::string> lines;
        // A change of several fields yields one line each, all starting with "changed" and the
        // MAC; a change listing no fields yields no line at all, so nothing is printed for it.
        for (const tasks::ListChange::Field& field : change.fields)
            lines.push_back(line({QStringLiteral("changed"), mac, field.name, word(field.before),
                                  QStringLiteral("->"), word(field.after)}));
        return lines;
    }
    case Kind::Gone:
        return {line({QStringLiteral("gone"), mac, word(change.device.ip)})};
    case Kind::Clash: {
        QStringList words{QStringLiteral("clash"), word(change.address)};
        // The sharing MACs are appended as given, without word(), so an empty list leaves only
        // "clash" and the address.
        for (const QString& sharer : change.macs)
            words << sharer;
        return {line(words)};
    }
    }
    // Reached only for a kind outside the enumerators, which gives no line.
    return {};
}

ordered_json jsonOf(const tasks::ListChange& change) {
    const std::string mac = camera::colonMac(change.device.mac).toStdString();
    const camera::FoundDevice& device = change.device;
    switch (change.kind) {
    case Kind::Added:
        return {{"event", "added"},
                {"mac", mac},
                {"ip", device.ip.toStdString()},
                {"mask", device.mask.toStdString()},
                {"gateway", device.gateway.toStdString()},
                {"model", device.model.toStdString()}};
    case Kind::Changed: {
        // ordered_json keeps keys in insertion order, so each object's keys come out in the order
        // written here and the fields in the order of change.fields; a field name given twice
        // keeps its last pair.
        ordered_json fields = ordered_json::object();
        for (const tasks::ListChange::Field& field : change.fields)
            fields[field.name.toStdString()] =
                ordered_json::array({field.before.toStdString(), field.after.toStdString()});
        return {{"event", "changed"}, {"mac", mac}, {"changes", fields}};
    }
    case Kind::Gone:
        return {{"event", "gone"}, {"mac", mac}, {"ip", device.ip.toStdString()}};
    case Kind::Clash: {
        ordered_json macs = ordered_json::array();
        for (const QString& sharer : change.macs)
            macs.push_back(sharer.toStdString());
        return {{"event", "clash"}, {"ip", change.address.toStdString()}, {"macs", macs}};
    }
    }
    return {};
}

} // namespace

std::vector<std::string> changeLines(const tasks::ListChange& change, bool json) {
    if (json)
        return {jsonOf(change).dump()};
    return textLines(change);
}

} // namespace lumen::cli
