/*
 * Turns found devices into rows of seven text cells for an aligned table, and into a JSON array of
 * objects for scripts. The table path builds a header row plus one row per device, measures each
 * column's widest cell over all rows, then pads every cell to that width plus two spaces and trims
 * the trailing blanks. Device text in the table passes through printable, while the JSON keeps the
 * strings as reported and leaves escaping to the JSON library's dump.
 */
#include "cli/ListOutput.h"

#include "camera/Addresses.h"
#include "tasks/CameraList.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <ostream>

namespace lumen::cli {

namespace {

constexpr std::size_t ColumnCount = 7;
using Line = std::array<QString, ColumnCount>;

Line cellsOf(const camera::FoundDevice& device) {
    return {camera::colonMac(device.mac),
            printable(device.ip),
            printable(device.mask),
            printable(device.gateway),
            printable(device.model),
            tasks::isAssigned(device) ? QStringLiteral("yes") : QStringLiteral("no"),
            printable(device.interfaceName)};
}

// Each cell is padded to its column's width plus a two-space gap, so widths {17, 11} give cells of
// 19 and 13 characters; leftJustified never truncates, since the widths already fit every cell.
// The trailing spaces, the last column's padding included, are then chopped, so no line ends in
// blanks.
void printLine(const Line& cells, const std::array<qsizetype, ColumnCount>& widths, std::ostream& out) {
    QString line;
    for (std::size_t column = 0; column < ColumnCount; ++column)
        line += cells[column].leftJustified(widths[column] + 2);
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    out << line.toStdString() << '\n';
}

} // namespace

// Works per UTF-16 unit: surrogate halves are kept so that characters outside the basic plane
// survive, and any other unit that QChar::isPrint rejects becomes '?'.
QString printable(QString text) {
    for (QChar& c : text)
        if (!c.isPrint() && !c.isSurrogate())
            c = QLatin1Char('?');
    return text;
}

void printTable(const std::vector<camera::FoundDevice>& devices, std::ostream& out) {
    std::vector<Line> lines = {Line{QStringLiteral("MAC"), QStringLiteral("IP"), QStringLiteral("MASK"),
                                    QStringLiteral("GATEWAY"), QStringLiteral("MODEL"),
                                    QStringLiteral("ASSIGNED"), QStringLiteral("INTERFACE")}};
    for (const camera::FoundDevice& device : devices)
        lines.push_back(cellsOf(device));
    // Starts at zero and grows to the longest cell, header included, so an empty device list still
    // prints a header whose columns are sized by the header words alone.
    std::array<qsizetype, ColumnCount> widths{};
    for (const Line& cells : lines)
        for (std::size_t column = 0; column < ColumnCount; ++column)
            widths[column] = std::max(widths[column], cells[column].size());
    for (const Line& cells : lines)
        printLine(cells, widths, out);
}

void printJson(const std::vector<camera::FoundDevice>& devices, std::ostream& out) {
    // Ordered as in the table, so that a person reading the JSON finds the same order.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const camera::FoundDevice& device : devices)
        array.push_back({{"mac", camera::colonMac(device.mac).toStdString()},
                         {"ip", device.ip.toStdString()},
                         {"mask", device.mask.toStdString()},
                         {"gateway", device.gateway.toStdString()},
                         {"model", device.model.toStdString()},
                         {"assigned", tasks::isAssigned(device)},
                         {"interface", device.interfaceName.toStdString()}});
    out << array.dump(2) << '\n';
}

} // namespace lumen::cli
