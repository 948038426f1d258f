/*
 * Turns the program's words into an Invocation: which command runs (windows, list, watch, assign,
 * update or firmware inspect) and its checked arguments, or an exit code after a usage message.
 * parseCommandLine first refuses --password, then lets QCommandLineParser accept every option of
 * every command. Only afterwards does invocationFrom check that each option set belongs to the
 * chosen command, so a misplaced option gets a sentence naming its command instead of Qt's
 * "unknown option". Errors travel as ArgumentError and become a usage message on err with
 * UsageExitCode. cameraSettings then turns the segment or the interfaces into client settings.
 */
#include "cli/CommandLine.h"

#include "camera/NetworkInterfaces.h"
#include "cli/ArgumentError.h"
#include "cli/OptionValues.h"
#include "cli/SegmentArgument.h"
#include "cli/Text.h"

#include <QCommandLineParser>
#include <ostream>

namespace lumen::cli {

namespace {

// Printed under every usage error and at the top of --help.
const char* const Usage =
    "Usage: lumenstride [--interface NAME]... [--segment HOST:PORT]\n"
    "       lumenstride list [--interface NAME]... [--range CIDR]... [--json] [--watch [--interval S]]\n"
    "                        [--segment HOST:PORT]\n"
    "       lumenstride assign --from IP --mask M [--gateway G] [--dns1 D] [--dns2 D]\n"
    "                          --login ID --password-file FILE [--only-unassigned]\n"
    "                          [--interface NAME]... [--range CIDR]... [--segment HOST:PORT]\n"
    "                          [--csv FILE] [--wait SECONDS]\n"
    "       lumenstride update --image FILE --login ID --password-file FILE [--only-older]\n"
    "                          [--allow-downgrade] [--parallel N] [--interface NAME]...\n"
    "                          [--range CIDR]... [--segment HOST:PORT] [--csv FILE]\n"
    "       lumenstride firmware inspect FILE\n";

// Passed through tr() when help is printed, so this literal is itself the translation key.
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
    "        --range CIDR (repeatable) also asks every address of a range by unicast, which finds\n"
    "        cameras behind routers and on other VLANs; a progress line shows on a terminal.\n"
    "        --watch keeps searching, --interval seconds (5 to 300, default 15) between the starts\n"
    "        of two searches, and prints one line per change until interrupted (Ctrl+C, SIGTERM;\n"
    "        exit status 0): \"added MAC IP MODEL\" (the first search adds every device),\n"
    "        \"changed MAC FIELD OLD -> NEW\" (ip, mask, gateway, model), \"gone MAC IP\" (silent\n"
    "        for three searches in a row), \"clash IP MAC MAC...\" (an address that two or more\n"
    "        devices answer at); with --json one JSON object per line with the key event.\n"
    "  assign  Give many cameras new addresses in one run: search, then give the listed cameras\n"
    "        (with --only-unassigned those at the factory address 192.168.0.20), in list order,\n"
    "        the addresses from --from up, skipping addresses that a listed camera holds or another\n"
    "        device answers at, within the subnet of --from. Each camera is written by its MAC and\n"
    "        restarted, several at once; then each is waited for (at most --wait seconds, default\n"
    "        60) and what was written is read back. Prints one line per camera, in list order, as\n"
    "        \"MAC  OLD -> NEW  RESULT\" (\"MAC  OLD kept (wanted NEW)  RESULT\" for a camera that was\n"
    "        never given the new address), and a summary; with --csv writes\n"
    "        mac,model,old_ip,new_ip,result (new_ip: the address planned). The password is the first\n"
    "        line of the --password-file; it is never taken on the command line, where other users\n"
    "        see it in the process list and the shell history keeps it. Exits 0 when every camera\n"
    "        came back with its settings, 1 when any did not (or the subnet has too few free\n"
    "        addresses; then no camera is changed).\n"
    "        --range CIDR (repeatable) adds the cameras that answer at the addresses of a range\n"
    "        (behind routers) to the list; each is written at its address and looked for there.\n"
    "  update  Install a signed firmware image on many cameras in one run. The image is checked first\n"
    "        (intact, signed by a trusted key, as firmware inspect does): a damaged or unsigned image,\n"
    "        or one of an unknown signer, is refused before any camera is asked (exit status 1).\n"
    "        Then the command searches (as assign\n"
    "        does, every device whatever its model, --range included), logs in to each camera with\n"
    "        --login and the first line of --password-file, sends it the image and follows it while it\n"
    "        installs, restarts and is confirmed, up to --parallel cameras at once (1 to 16, default\n"
    "        4). A camera whose model the image does not name is skipped; so is one that runs a newer\n"
    "        version, unless --allow-downgrade, and with --only-older one that runs the image's version\n"
    "        or a newer one. Prints one line per camera, in list order, as \"MAC  IP  MODEL  RESULT\"\n"
    "        (\"ok: 1.2.0 -> 1.3.0\", \"refused: ...\", \"rolled back: still 1.2.0\", \"did not come\n"
    "        back\", \"skipped: ...\", \"failed: ...\"), and a summary; with --csv writes\n"
    "        mac,model,ip,old_version,new_version,result. Ctrl+C or SIGTERM stops the transfers where\n"
    "        the next run resumes them (a camera already installing is followed to its end) and skips\n"
    "        the cameras not started. Exits 0 when every camera was updated or skipped by these rules\n"
    "        (another model, a newer version, --only-older), 1 when any was not (refused, rolled back,\n"
    "        did not come back, failed, cancelled), when no camera the image is for answered, or when\n"
    "        the search or the CSV file failed.\n"
    "  firmware  inspect FILE: read a firmware image and print its manifest (format, models, version,\n"
    "        anti-rollback number, payload size and SHA-256), its signer and the verdict:\n"
    "        intact, damaged, unsigned, unknown signer or bad signature. Trusted are the maker's key\n"
    "        and the public keys listed under firmware/trustedKeys in the settings file. Exits 0 when\n"
    "        the image is intact and signed by a trusted key, 1 otherwise, with what is wrong and what\n"
    "        to do on stderr. Talks to no camera.\n"
    "\n"
    "Without --segment the windows and the commands search the local network, out of every usable\n"
    "network interface or out of those named with --interface.\n"
    "\n";

// All the options, built once per parse. The lists below group them by command, and invocationFrom
// refuses any option that is set outside its command's group.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, tr("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), tr("Show the program's version.")};
    QCommandLineOption segment{QStringLiteral("segment"),
                               tr("Talk to the cameras of a simulated segment at HOST:PORT instead of the "
                                  "local network. HOST is an IPv4 address or a host name "
                                  "(localhost:5100)."),
                               QStringLiteral("HOST:PORT")};
    // Repeatable: parser.values collects one entry per occurrence.
    QCommandLineOption lanInterface{QStringLiteral("interface"),
                                    tr("Search the local network only out of this network interface; "
                                       "repeat it for several. Not with --segment."),
                                    QStringLiteral("NAME")};
    QCommandLineOption json{QStringLiteral("json"),
                            tr("list: print a JSON array instead of a table (--watch: one JSON object per "
                               "line).")};
    QCommandLineOption watch{QStringLiteral("watch"),
                             tr("list: keep searching and print one line per change until interrupted.")};
    // The bounds shown here come from the same constants readWatch enforces, so the help and the
    // check cannot disagree.
    QCommandLineOption interval{QStringLiteral("interval"),
                                tr("list --watch: seconds between the starts of two searches, from %1 to %2 "
                                   "(default %3).")
                                    .arg(ShortestWatchInterval)
                                    .arg(LongestWatchInterval)
                                    .arg(DefaultWatchInterval),
                                QStringLiteral("S")};
    QCommandLineOption range{
        QStringLiteral("range"),
        tr("list, assign, update: also search every address of this range by unicast, as an "
           "address and a prefix length (10.20.0.0/22), at most a /16; repeat it for "
           "several."),
        QStringLiteral("CIDR")};
    QCommandLineOption from{QStringLiteral("from"), tr("assign: the address the first camera gets."),
                            QStringLiteral("IP")};
    QCommandLineOption mask{QStringLiteral("mask"), tr("assign: the cameras' subnet mask."),
                            QStringLiteral("M")};
    QCommandLineOption gateway{QStringLiteral("gateway"), tr("assign: the cameras' gateway (default: none)."),
                               QStringLiteral("G")};
    QCommandLineOption dns1{QStringLiteral("dns1"), tr("assign: the first DNS server (default: unchanged)."),
                            QStringLiteral("D")};
    QCommandLineOption dns2{QStringLiteral("dns2"), tr("assign: the second DNS server (default: unchanged)."),
                            QStringLiteral("D")};
    QCommandLineOption login{QStringLiteral("login"), tr("assign, update: the cameras' administrator ID."),
                             QStringLiteral("ID")};
    QCommandLineOption passwordFile{
        QStringLiteral("password-file"),
        tr("assign, update: a file whose first line is the administrator password."), QStringLiteral("FILE")};
    QCommandLineOption onlyUnassigned{QStringLiteral("only-unassigned"),
                                      tr("assign: only the cameras at the factory address 192.168.0.20.")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           tr("assign, update: also write the results to this CSV file."),
                           QStringLiteral("FILE")};
    QCommandLineOption wait{QStringLiteral("wait"),
                            tr("assign: how long each camera may take to come back after its restart, in "
                               "seconds (default 60)."),
                            QStringLiteral("SECONDS")};

    // update's own options. shared() gives update the same login, password-file and csv objects
    // that batchOnly registers.
    UpdateOptions update;

    // Options that are refused unless the command is assign; parseCommandLine also registers this
    // list with the parser.
    QList<QCommandLineOption> assignOnly() const {
        return {from, mask, gateway, dns1, dns2, onlyUnassigned, wait};
    }
    // The batch commands' login and report, shared by assign and update.
    QList<QCommandLineOption> batchOnly() const { return {login, passwordFile, csv}; }
    // The same three options as batchOnly, packed in the form updateArgumentsFrom takes.
    SharedBatchOptions shared() const { return {login, passwordFile, csv}; }
    // Every option that talks to cameras, or belongs to a command that does.
    QList<QCommandLineOption> cameraOptions() const {
        // Any of these set together with firmware makes refuseCameraOptions throw. help and
        // version are not in the list, so firmware accepts them.
        return assignOnly() + batchOnly() + update.all() +
               QList<QCommandLineOption>{segment, lanInterface, range, json, watch, interval};
    }
};

const QString Assign = QStringLiteral("assign");

// Reads assign's values, checks --wait, then the addresses, and reads the password file last. A
// bad address is therefore reported without the file being opened.
AssignArguments assignArgumentsFrom(const QCommandLineParser& parser, const Options& o) {
    AssignArguments a;
    a.from = requiredValue(parser, o.from, Assign);
    a.mask = requiredValue(parser, o.mask, Assign).trimmed();
    a.gateway = singleValue(parser, o.gateway).value_or(QStringLiteral("0.0.0.0")).trimmed();
    if (a.gateway.isEmpty())
        a.gateway = QStringLiteral("0.0.0.0");
    a.dns1 = singleValue(parser, o.dns1);
    a.dns2 = singleValue(parser, o.dns2);
    for (std::optional<QString>* dns : {&a.dns1, &a.dns2})
        if (*dns && (** dns = (*dns)->trimmed()).isEmpty())
            **dns = QStringLiteral("0.0.0.0");
    a.login = requiredValue(parser, o.login, Assign);
    const QString passwordFile = requiredValue(parser, o.passwordFile, Assign);
    a.onlyUnassigned = parser.isSet(o.onlyUnassigned);
    a.csv = singleValue(parser, o.csv).value_or(QString());
    if (const auto wait = singleValue(parser, o.wait)) {
        bool ok = false;
        // "90s" fails toInt, and "0" or "4000" fall outside 1 to 3600; each gets the same message
        // with the value echoed.
        a.waitSeconds = wait->toInt(&ok);
        if (!ok || a.waitSeconds < 1 || a.waitSeconds > 3600)
            throw ArgumentError(
                tr("--wait takes a number of seconds from 1 to 3600, not \"%1\".").arg(*wait));
    }
    // Throws ArgumentError for the first address option that breaks a rule.
    checkAddresses(a);
    a.password = readPasswordFile(passwordFile);
    return a;
}

// --watch and its --interval, which belong to list.
void readWatch(const QCommandLineParser& parser, const Options& options, bool list, Invocation& call) {
    const bool watch = parser.isSet(options.watch);
    if (watch && !list)
        throw ArgumentError(tr("--watch belongs to the list command: lumenstride list --watch."));
    const auto interval = singleValue(parser, options.interval);
    if (interval && !watch)
        throw ArgumentError(
            tr("--interval belongs to list --watch: lumenstride list --watch --interval 30."));
    if (watch)
        call.command = Command::Watch;
    if (!interval)
        return;
    bool ok = false;
    // toInt leaves ok false for text that is not a whole number, so "abc" and a value outside the
    // range share one message.
    call.watchInterval = interval->toInt(&ok);
    if (!ok || call.watchInterval < ShortestWatchInterval || call.watchInterval > LongestWatchInterval)
        throw ArgumentError(tr("--interval takes a number of seconds from %1 to %2, not \"%3\".")
                                .arg(ShortestWatchInterval)
                                .arg(LongestWatchInterval)
                                .arg(*interval));
}

// Only names that exist nowhere are refused: an interface that is down now may be up by the time
// the user clicks Search, and the search itself says when it had no usable interface.
void checkInterfaces(const QStringList& names) {
    // Names that exist nowhere are refused in one sentence that lists them all, followed by the
    // usable names to choose from.
    const QStringList unknown = camera::unknownInterfaces(names);
    if (unknown.isEmpty())
        return;
    QStringList usable;
    for (const camera::LanInterface& nic : camera::usableInterfaces())
        usable << nic.name;
    // With no usable interface at all there is nothing to suggest, so the message says that
    // instead.
    const QString choice =
        usable.isEmpty()
            ? tr("This machine has no usable network interface (up, with an IPv4 address and broadcast).")
            : tr("Usable interfaces: %1.").arg(usable.join(QStringLiteral(", ")));
    throw ArgumentError(tr("This machine has no network interface named %1. %2")
                            .arg(unknown.join(QStringLiteral(", ")), choice));
}

// firmware's words after the command: a subcommand (inspect) and its file.
void readFirmwareWords(const QStringList& words, Invocation& call) {
    if (words.size() < 2)
        throw ArgumentError(tr("firmware needs a subcommand: lumenstride firmware inspect FILE."));
    if (words[1] != QLatin1String("inspect"))
        throw ArgumentError(
            tr("Unknown firmware subcommand \"%1\": lumenstride firmware inspect FILE.").arg(words[1]));
    if (words.size() < 3)
        throw ArgumentError(tr("firmware inspect needs the image file: lumenstride firmware inspect FILE."));
    if (words.size() > 3)
        throw ArgumentError(tr("Unexpected argument \"%1\": firmware inspect reads one file.").arg(words[3]));
    call.command = Command::FirmwareInspect;
    call.firmwareFile = words[2];
}

// Options of the camera commands, which have nothing to do with a file.
void refuseCameraOptions(const QCommandLineParser& parser, const Options& options) {
    for (const QCommandLineOption& option : options.cameraOptions())
        if (parser.isSet(option))
            throw ArgumentError(tr("--%1 does not belong to firmware inspect, which talks to no camera.")
                                    .arg(option.names().first()));
}

// The order of the checks decides which message the user sees. firmware is handled first and
// returns early. Then come stray words, --json, --watch, --range, the belongs-to checks, segment
// and interfaces, and finally the command's own arguments.
Invocation invocationFrom(const QCommandLineParser& parser, const Options& options) {
    Invocation call;
    const QStringList words = parser.positionalArguments();
    // No words at all means Command::Windows.
    const QString command = words.isEmpty() ? QString() : words.first();
    if (command == QLatin1String("firmware")) {
        refuseCameraOptions(parser, options);
        readFirmwareWords(words, call);
        return call;
    }
    const bool list = command == QLatin1String("list");
    const bool assign = command == QLatin1String("assign");
    const bool update = command == QLatin1String("update");
    call.command = list     ? Command::List
                   : assign ? Command::Assign
                   : update ? Command::Update
                            : Command::Windows;
    // For the windows every positional word is unexpected; for a command, every word after it is.
    // "lumenstride lst" is refused with "lst".
    const QStringList unexpected = list || assign || update ? words.mid(1) : words;
    if (!unexpected.isEmpty())
        throw ArgumentError(
            tr("Unexpected argument \"%1\": the commands are list, assign, update and firmware.")
                .arg(unexpected.first()));
    call.json = parser.isSet(options.json);
    if (call.json && !list)
        throw ArgumentError(tr("--json belongs to the list command: lumenstride list --json."));
    readWatch(parser, options, list, call);
    // --range is parsed for list, assign and update; the windows are pointed to Search Addresses
    // instead.
    const QStringList ranges = parser.values(options.range);
    if (!ranges.isEmpty() && !list && !assign && !update)
        throw ArgumentError(tr("--range belongs to the list, assign and update commands: lumenstride list "
                               "--range 10.20.0.0/22. In the windows, use Search Addresses."));
    QString rangeError;
    const auto parsedRanges = camera::parseAddressRanges(ranges, &rangeError);
    if (!parsedRanges)
        throw ArgumentError(tr("--range: %1").arg(rangeError));
    call.ranges = *parsedRanges;
    // These loops run after --range, so a misplaced option is reported only once the ranges have
    // parsed.
    if (!assign)
        for (const QCommandLineOption& option : options.assignOnly())
            if (parser.isSet(option))
                throw ArgumentError(tr("--%1 belongs to the assign command.").arg(option.names().first()));
    if (!update)
        for (const QCommandLineOption& option : options.update.all())
            if (parser.isSet(option))
                throw ArgumentError(tr("--%1 belongs to the update command.").arg(option.names().first()));
    // login, password-file and csv belong to both batch commands, so they are refused only when
    // the command is neither.
    if (!assign && !update)
        for (const QCommandLineOption& option : options.batchOnly())
            if (parser.isSet(option))
                throw ArgumentError(
                    tr("--%1 belongs to the assign and update commands.").arg(option.names().first()));

    const QStringList segments = parser.values(options.segment);
    const QStringList interfaces = parser.values(options.lanInterface);
    // values() counts repeats, so a second --segment is refused here rather than quietly replacing
    // the first.
    if (segments.size() > 1)
        throw ArgumentError(tr("--segment is given more than once; give one segment."));
    if (!segments.isEmpty() && !interfaces.isEmpty())
        throw ArgumentError(tr("--interface chooses interfaces on the local network and cannot go with "
                               "--segment, which talks to one simulated segment instead."));
    // Parsed inside parseCommandLine's try, so an ArgumentError from parseSegment becomes a usage
    // error like any other.
    if (!segments.isEmpty())
        call.segment = parseSegment(segments.first());
    // Runs even when no interface was named.
    checkInterfaces(interfaces);
    call.interfaces = interfaces;
    // Each batch command takes its own copy of the ranges parsed above.
    if (assign) {
        call.assign = assignArgumentsFrom(parser, options);
        call.assign.ranges = call.ranges;
    }
    if (update) {
        call.update = updateArgumentsFrom(parser, options.update, options.shared());
        call.update.ranges = call.ranges;
    }
    return call;
}

// Qt's parser would only call --password unknown; say where the password goes instead, and why. The
// value is never repeated.
void refusePasswordOption(const QStringList& words) {
    for (const QString& word : words.mid(1)) {
        if (word == QLatin1String("--"))
            return;
        if (word == QLatin1String("--password") || word.startsWith(QLatin1String("--password=")))
            throw ArgumentError(
                tr("--password is not taken: a password on the command line is visible to "
                   "other users in the process list and is kept in the shell history. Write "
                   "it as the first line of a file only you can read, and give --password-file "
                   "FILE."));
    }
}

// Writes the message, then the whole Usage, then the hint to try --help.
void printUsageError(const QString& message, std::ostream& err) {
    err << "lumenstride: " << message.toStdString() << '\n' << Usage << "Try lumenstride --help.\n";
}

// The only place UsageExitCode is set: every refused command line comes back through here.
Invocation usageError(const QString& message, std::ostream& err) {
    printUsageError(message, err);
    Invocation call;
    call.exitCode = UsageExitCode;
    return call;
}

} // namespace

// Every command's options are registered, so Qt accepts them whatever the command and
// invocationFrom can say where a misplaced one belongs. --help wins over --version, and both end
// parsing before any command's options are checked.
Invocation parseCommandLine(const QStringList& words, const QString& version, std::ostream& out,
                            std::ostream& err) {
    const Options options;
    QCommandLineParser parser;
    parser.addOptions(
        {options.help, options.version, options.segment, options.lanInterface, options.json, options.range});
    parser.addOptions({options.watch, options.interval});
    parser.addOptions(options.assignOnly() + options.batchOnly() + options.update.all());
    try {
        refusePasswordOption(words);
    } catch (const ArgumentError& error) {
        return usageError(error.description(), err);
    }
    // Qt's parse fails on an unknown option or an option missing its value; its own errorText
    // becomes the message.
    if (!parser.parse(words))
        return usageError(parser.errorText(), err);
    if (parser.isSet(options.help)) {
        // Qt's own usage line names no command; keep only its list of options.
        const QString help = parser.helpText();
        // Prints the command Usage and the translated About, followed by Qt's help text from
        // "Options:" on.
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

// Without --segment, returns LAN settings with the named interfaces; an empty list leaves the
// choice to the client. With --segment, the address parsed earlier is used, or the host name is
// resolved now. A resolution failure prints a usage message and gives nothing, and the caller
// decides the exit status.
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
