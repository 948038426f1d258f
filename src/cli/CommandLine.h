#pragma once
// The program's command line, for all of its forms: the windows (no command), `list` (once, or with
// --watch until interrupted), `assign`, `update` and `firmware inspect`. Whatever can be checked before a
// search is checked here, so a mistake ends the program at once with a message and the usage: stray words,
// the segment, the interface names, the address ranges, the interval.
//   const Invocation call = parseCommandLine(words, version, std::cout, std::cerr);
//   if (call.command == Command::Exit)
//       return call.exitCode;
//   QCoreApplication application(argc, argv); // or QApplication for the windows
//   const auto settings = cameraSettings(call, std::cerr);
//   if (!settings)
//       return UsageExitCode;

#include "camera/AddressRanges.h"
#include "camera/ClientSettings.h"
#include "cli/AssignArguments.h"
#include "cli/SegmentArgument.h"
#include "cli/UpdateArguments.h"
#include "cli/WatchCommand.h"

#include <QStringList>
#include <iosfwd>
#include <optional>
#include <vector>

namespace lumen::cli {

enum class Command { Windows, List, Watch, Assign, Update, FirmwareInspect, Exit };

inline constexpr int UsageExitCode = 2;

struct Invocation {
    Command command = Command::Exit;
    int exitCode = 0;       // Command::Exit: 0 after --help or --version, UsageExitCode after an error
    QStringList interfaces; // --interface: the local network, out of these only
    std::optional<SegmentArgument> segment;   // --segment: a simulated segment instead
    bool json = false;                        // list: a JSON array (--watch: JSON Lines) instead of text
    int watchInterval = DefaultWatchInterval; // list --watch: seconds between the starts of searches
    std::vector<camera::AddressRange> ranges; // --range: address ranges searched by unicast too
    AssignArguments assign;                   // assign: checked, with the password read from its file
    UpdateArguments update;                   // update: checked, with the password read from its file
    QString firmwareFile;                     // firmware inspect: the image file
};

// words: the program's arguments, its name first. Help and the version go to out, errors (with the
// usage) to err.
Invocation parseCommandLine(const QStringList& words, const QString& version, std::ostream& out,
                            std::ostream& err);

// The settings for the program's camera clients, --segment's host name resolved now; call once the
// application object exists. Nothing when the name does not resolve: the error and the usage are
// then on err.
std::optional<camera::ClientSettings> cameraSettings(const Invocation& call, std::ostream& err);

} // namespace lumen::cli
