#pragma once
// lumenstride-firmware-sign: the maker's tool (and the tests') for making key pairs and signed
// firmware images (docs/firmware.md). Needs a QCoreApplication; blocks while it reads the payload.
//   lumenstride-firmware-sign keygen --secret FILE --public FILE
//   lumenstride-firmware-sign sign --key SECRET_FILE --models A,B --version V --rollback N
//                                  --payload FILE --out FILE

#include <QStringList>
#include <iosfwd>

namespace lumen::fwsign {

inline constexpr int FailedExitCode = 1;
inline constexpr int UsageExitCode = 2;

// words: the tool's arguments, its name first. Results go to out, errors (with the usage for a
// command-line mistake) to err. Returns the exit status: 0, FailedExitCode or UsageExitCode.
int runSignTool(const QStringList& words, std::ostream& out, std::ostream& err);

} // namespace lumen::fwsign
