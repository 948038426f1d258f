// lumenstride: the setup wizard for KRV-612 Series cameras, and its command line.
//   lumenstride [--interface NAME]... [--segment HOST:PORT]                the windows
//   lumenstride list [--interface NAME]... [--range CIDR]... [--json] [--segment HOST:PORT]
//                                                                         the cameras found, printed
//   lumenstride list --watch [--interval S] ...                           their changes, as they come
//   lumenstride assign --from IP --mask M ... [--range CIDR]... --password-file FILE   many cameras'
//   addresses
//   lumenstride update --image FILE --login ID --password-file FILE ...      a firmware image onto
//                                                                         many cameras
//   lumenstride firmware inspect FILE                                     a firmware image's manifest
//                                                                         and verdict
// Without --segment it searches the local network; with it, it talks to the camera simulator (or
// another single endpoint standing for a segment) at HOST:PORT. This file only chooses between the
// windows and the command line (src/cli).

#include "app/FrmSysAbout.h"
#include "app/Program.h"
#include "camera/CameraClient.h"
#include "cli/AssignCommand.h"
#include "cli/CommandLine.h"
#include "cli/FirmwareCommand.h"
#include "cli/ListCommand.h"
#include "cli/RangePace.h"
#include "cli/UpdateCommand.h"
#include "cli/WatchCommand.h"
#include "firmware/TrustedKeys.h"
#include "forms/QtServices.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <iostream>

namespace {

// The camera clients' settings from the command line, and the pace of range searches from the
// settings file.
std::optional<lumen::camera::ClientSettings> clientSettings(const lumen::cli::Invocation& call) {
    auto settings = lumen::cli::cameraSettings(call, std::cerr);
    if (settings)
        lumen::cli::applyRangePace(lumen::forms::QtSettingsStore().value(lumen::cli::RangePaceKey), *settings,
                                   std::cerr);
    return settings;
}

// The login tokens the cameras gave this program, kept in the settings file so that the next run
// still has a guessing budget of its own with each camera (a token holds no password).
std::shared_ptr<lumen::camera::LoginTokens> tokensInSettings() {
    auto store = std::make_shared<lumen::forms::QtSettingsStore>();
    auto tokens = std::make_shared<lumen::camera::LoginTokens>();
    tokens->persist(
        [store](const QString& key) {
            return lumen::camera::LoginTokens::fromText(store->value(key).toString());
        },
        [store](const QString& key, const lumen::camera::LoginToken& token) {
            store->setValue(key, lumen::camera::LoginTokens::toText(token));
        });
    return tokens;
}

int runWindows(int argc, char** argv, const lumen::cli::Invocation& call) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumenstride"));
    QApplication::setApplicationVersion(lumen::app::FrmSysAbout::versionText());
    // Windows hide and reappear as the wizard moves on; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    const auto settings = clientSettings(call);
    if (!settings)
        return lumen::cli::UsageExitCode;

    // --interface decides where this run starts searching; the main window may change it.
    const auto choice = std::make_shared<lumen::camera::InterfaceChoice>(call.interfaces);
    const QString segment =
        call.segment ? QStringLiteral("%1:%2").arg(call.segment->host).arg(call.segment->port) : QString();
    lumen::app::Program program(
        lumen::forms::qtServices(lumen::camera::clientFactory(*settings, choice, tokensInSettings()),
                                 std::make_shared<lumen::forms::QtSearchNetwork>(choice, segment)),
        lumen::wizard::registerWindows);
    program.start();
    if (program.forms.ended())
        return 0;
    return QApplication::exec();
}

int runList(int argc, char** argv, const lumen::cli::Invocation& call) {
    QCoreApplication application(argc, argv);
    const auto settings = clientSettings(call);
    if (!settings)
        return lumen::cli::UsageExitCode;
    const lumen::cli::ListRequest request{call.json, call.ranges, lumen::cli::stderrIsTerminal()};
    return lumen::cli::runList(lumen::camera::clientFactory(*settings), request, std::cout, std::cerr);
}

int runWatch(int argc, char** argv, const lumen::cli::Invocation& call) {
    QCoreApplication application(argc, argv);
    const auto settings = clientSettings(call);
    if (!settings)
        return lumen::cli::UsageExitCode;
    const lumen::cli::WatchRequest request{call.json, call.ranges, std::chrono::seconds(call.watchInterval)};
    return lumen::cli::runWatchUntilSignalled(lumen::camera::clientFactory(*settings), request, std::cout,
                                              std::cerr);
}

int runAssign(int argc, char** argv, const lumen::cli::Invocation& call) {
    QCoreApplication application(argc, argv);
    const auto settings = clientSettings(call);
    if (!settings)
        return lumen::cli::UsageExitCode;
    return lumen::cli::runAssign(lumen::camera::clientFactory(*settings, tokensInSettings()), call.assign,
                                 std::cout, std::cerr, lumen::cli::stderrIsTerminal());
}

// The maker's key is built in; an installer may trust more keys in the settings file.
QVariant trustedKeysInSettings() {
    return lumen::forms::QtSettingsStore().value(lumen::firmware::TrustedKeysSetting);
}

int runUpdate(int argc, char** argv, const lumen::cli::Invocation& call) {
    QCoreApplication application(argc, argv);
    const auto settings = clientSettings(call);
    if (!settings)
        return lumen::cli::UsageExitCode;
    return lumen::cli::runUpdateUntilSignalled(lumen::camera::clientFactory(*settings, tokensInSettings()),
                                               call.update, trustedKeysInSettings(), std::cout, std::cerr,
                                               lumen::cli::stderrIsTerminal());
}

int runFirmwareInspect(int argc, char** argv, const lumen::cli::Invocation& call) {
    QCoreApplication application(argc, argv);
    return lumen::cli::runFirmwareInspect(call.firmwareFile, trustedKeysInSettings(), std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before any window system is needed, so --help works anywhere.
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const lumen::cli::Invocation call =
        lumen::cli::parseCommandLine(words, lumen::app::FrmSysAbout::versionText(), std::cout, std::cerr);

    switch (call.command) {
    case lumen::cli::Command::Exit:
        return call.exitCode;
    case lumen::cli::Command::List:
        return runList(argc, argv, call);
    case lumen::cli::Command::Watch:
        return runWatch(argc, argv, call);
    case lumen::cli::Command::Assign:
        return runAssign(argc, argv, call);
    case lumen::cli::Command::Update:
        return runUpdate(argc, argv, call);
    case lumen::cli::Command::FirmwareInspect:
        return runFirmwareInspect(argc, argv, call);
    case lumen::cli::Command::Windows:
        return runWindows(argc, argv, call);
    }
    return 0;
}
