// lumenstride: the setup wizard for KRV-612 Series cameras.
//   lumenstride [--segment HOST:PORT] [--help] [--version]
// Without --segment it searches the local network; with it, it talks to the camera simulator (or
// another single endpoint standing for a segment) at HOST:PORT.

#include "app/FrmSysAbout.h"
#include "app/Program.h"
#include "camera/CameraClient.h"
#include "camera/ClientSettings.h"
#include "forms/QtServices.h"
#include "wizard/Windows.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {

struct Arguments {
    lumen::camera::ClientSettings settings = lumen::camera::ClientSettings::lan();
    int exitCode = -1; // >= 0: exit at once with this code
};

Arguments parseArguments(int argc, char** argv) {
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Setup wizard for KRV-612 Series network cameras."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Show the program's version."));
    const QCommandLineOption segment(
        QStringLiteral("segment"),
        QStringLiteral(
            "Talk to the cameras of a simulated segment at HOST:PORT instead of the local network."),
        QStringLiteral("HOST:PORT"));
    parser.addOptions({help, version, segment});

    Arguments arguments;
    if (!parser.parse(words)) {
        std::fprintf(stderr, "lumenstride: %s\nTry lumenstride --help.\n", qPrintable(parser.errorText()));
        arguments.exitCode = 2;
    } else if (parser.isSet(help)) {
        std::printf("Usage: lumenstride [--segment HOST:PORT]\n%s\n\n%s",
                    qPrintable(parser.applicationDescription()),
                    qPrintable(parser.helpText().section(QLatin1Char('\n'), 2)));
        arguments.exitCode = 0;
    } else if (parser.isSet(version)) {
        std::printf("%s\n", qPrintable(lumen::app::FrmSysAbout::versionText()));
        arguments.exitCode = 0;
    } else if (parser.isSet(segment)) {
        const auto settings = lumen::camera::ClientSettings::fromSegmentArgument(parser.value(segment));
        if (!settings) {
            std::fprintf(stderr, "lumenstride: --segment takes HOST:PORT, for example 127.0.0.1:5100\n");
            arguments.exitCode = 2;
        } else {
            arguments.settings = *settings;
        }
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    // Options are handled before any window system is needed, so --help works anywhere.
    const Arguments arguments = parseArguments(argc, argv);
    if (arguments.exitCode >= 0)
        return arguments.exitCode;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumenstride"));
    QApplication::setApplicationVersion(lumen::app::FrmSysAbout::versionText());
    // Windows hide and reappear as the wizard moves on; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    const lumen::camera::ClientSettings settings = arguments.settings;
    lumen::app::Program program(
        lumen::forms::qtServices(
            [settings] { return std::make_unique<lumen::camera::CameraClient>(settings); },
            QObject::tr("Waiting for the camera to restart with its new address...")),
        lumen::wizard::registerWindows);
    program.start();
    if (program.forms.ended())
        return 0;
    return QApplication::exec();
}
