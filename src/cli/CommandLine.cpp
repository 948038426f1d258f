#include "cli/CommandLine.h"

#include "camera/NetworkInterfaces.h"
#include "cli/ArgumentError.h"
#include "cli/SegmentArgument.h"
#include "cli/Text.h"

#include <QCommandLineParser>
#include <ostream>

namespace lumen::cli {

namespace {

const char* const Usage = "Usage: lumenstride [--interface NAME]... [--segment HOST:PORT]\n"
                          "       lumenstride list [--interface NAME]... [--json] [--segment HOST:PORT]\n";

const char* const About =
    "Setup wizard for KRV-612 Series network cameras.\n"
    "\n"
    "Without a command, lumenstride opens the wizard's windows: they search for cameras, list them\n"
    "and set up the one chosen.\n"
    "\n"
    "Commands:\n"
    "  list  Search once and print every device that answered, whatever its model: MAC, IP, mask,\n"
    "        gateway, model, assigned (its IP is not the factory address 192.168.0.20) and the\n"
    "        interface it answered on; an aligned table, or with --json one JSON array of objects\n"
    "        with the keys mac, ip, mask, gateway, model, assigned, interface. Needs no display.\n"
    "        Exits 0 once the search ran, even when it found nothing.\n"
    "\n"
    "Without --segment both search the local network, out of every usable network interface or\n"
    "out of those named with --interface.\n"
    "\n";

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, tr("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), tr("Show the program's version.")};
    QCommandLineOption segment{QStringLiteral("segment"),
                               tr("Talk to the cameras of a simulated segment at HOST:PORT instead of the "
                                  "local network. HOST is an IPv4 address or a host name "
                                  "(localhost:5100)."),
                               QStringLiteral("HOST:PORT")};
    QCommandLineOption lanInterface{QStringLiteral("interface"),
                                    tr("Search the local network only out of this network interface; "
                                       "repeat it for several. Not with --segment."),
                                    QStringLiteral("NAME")};
    QCommandLineOption json{QStringLiteral("json"), tr("list: print a JSON array instead of a table.")};
};

// Only names that exist nowhere are refused: an interface that is down now may be up by the time
// the user clicks Search, and the search itself says when it had no usable interface.
void checkInterfaces(const QStringList& names) {
    const QStringList unknown = camera::unknownInterfaces(names);
    if (unknown.isEmpty())
        return;
    QStringList usable;
    for (const camera::LanInterface& nic : camera::usableInterfaces())
        usable << nic.name;
    const QString choice =
        usable.isEmpty()
            ? tr("This machine has no usable network interface (up, with an IPv4 address and broadcast).")
            : tr("Usable interfaces: %1.").arg(usable.join(QStringLiteral(", ")));
    throw ArgumentError(tr("This machine has no network interface named %1. %2")
                            .arg(unknown.join(QStringLiteral(", ")), choice));
}

Invocation invocationFrom(const QCommandLineParser& parser, const Options& options) {
    Invocation call;
    const QStringList words = parser.positionalArguments();
    const bool list = !words.isEmpty() && words.first() == QLatin1String("list");
    call.command = list ? Command::List : Command::Windows;
    const QStringList unexpected = list ? words.mid(1) : words;
    if (!unexpected.isEmpty())
        throw ArgumentError(
            tr("Unexpected argument \"%1\": the only command is list.").arg(unexpected.first()));
    call.json = parser.isSet(options.json);
    if (call.json && !list)
        throw ArgumentError(tr("--json belongs to the list command: lumenstride list --json."));

    const QStringList segments = parser.values(options.segment);
    const QStringList interfaces = parser.values(options.lanInterface);
    if (segments.size() > 1)
        throw ArgumentError(tr("--segment is given more than once; give one segment."));
    if (!segments.isEmpty() && !interfaces.isEmpty())
        throw ArgumentError(tr("--interface chooses interfaces on the local network and cannot go with "
                               "--segment, which talks to one simulated segment instead."));
    if (!segments.isEmpty())
        call.segment = parseSegment(segments.first());
    checkInterfaces(interfaces);
    call.interfaces = interfaces;
    return call;
}

void printUsageError(const QString& message, std::ostream& err) {
    err << "lumenstride: " << message.toStdString() << '\n' << Usage << "Try lumenstride --help.\n";
}

Invocation usageError(const QString& message, std::ostream& err) {
    printUsageError(message, err);
    Invocation call;
    call.exitCode = UsageExitCode;
    return call;
}

} // namespace

Invocation parseCommandLine(const QStringList& words, const QString& version, std::ostream& out,
                            std::ostream& err) {
    const Options options;
    QCommandLineParser parser;
    parser.addOptions({options.help, options.version, options.segment, options.lanInterface, options.json});
    if (!parser.parse(words))
        return usageError(parser.errorText(), err);
    if (parser.isSet(options.help)) {
        // Qt's own usage line names no command; keep only its list of options.
        const QString help = parser.helpText();
        out << Usage << tr(About).toStdString()
            << help.mid(help.indexOf(QLatin1String("Options:"))).toStdString();
        return Invocation{};
    }
    if (parser.isSet(options.version)) {
        out << version.toStdString() << '\n';
        return Invocation{};
    }
    try {
        return invocationFrom(parser, options);
    } catch (const ArgumentError& error) {
        return usageError(error.description(), err);
    }
}

std::optional<camera::ClientSettings> cameraSettings(const Invocation& call, std::ostream& err) {
    if (!call.segment) {
        camera::ClientSettings settings = camera::ClientSettings::lan();
        settings.interfaces = call.interfaces;
        return settings;
    }
    try {
        const QHostAddress address =
            call.segment->address.isNull() ? resolveHost(call.segment->host) : call.segment->address;
        return camera::ClientSettings::segment(address, call.segment->port);
    } catch (const ArgumentError& error) {
        printUsageError(error.description(), err);
        return std::nullopt;
    }
}

} // namespace lumen::cli
