#pragma once
// What `lumenstride update` is given on its command line, checked before the image is read or any
// camera is asked: the image file, the login with the password read from its file (never from the
// command line itself), which cameras take the image and how many at once. update's own options live
// here; --login, --password-file, --csv, --range are shared with assign and handed in.

#include "camera/AddressRanges.h"
#include "tasks/FirmwareUpdate.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <vector>

namespace lumen::cli {

// --parallel: cameras updated at once.
inline constexpr int FewestAtOnce = 1;
inline constexpr int MostAtOnce = 16;

struct UpdateArguments {
    QString image;                  // the firmware file, not yet read
    tasks::UpdateSettings settings; // login, password, --only-older, --allow-downgrade, --parallel
    QString csv;                    // "" for no file
    // --range: ranges searched by unicast after the segments; the cameras that answer join the list.
    std::vector<camera::AddressRange> ranges;
};

struct UpdateOptions {
    QCommandLineOption image, onlyOlder, allowDowngrade, parallel;
    UpdateOptions();
    QList<QCommandLineOption> all() const { return {image, onlyOlder, allowDowngrade, parallel}; }
};

// The options the update shares with assign.
struct SharedBatchOptions {
    const QCommandLineOption& login;
    const QCommandLineOption& passwordFile;
    const QCommandLineOption& csv;
};

// Throws ArgumentError for the first mistake: a missing --image, --login or --password-file, an option
// given twice, --parallel outside 1 to 16, --only-older with --allow-downgrade, a password file that cannot
// be read.
UpdateArguments updateArgumentsFrom(const QCommandLineParser& parser, const UpdateOptions& options,
                                    const SharedBatchOptions& shared);

} // namespace lumen::cli
