#pragma once
// Reading what the cameras of a LAN test bed received, from the journal file camsim keeps there.

#include <QString>
#include <string>
#include <vector>

namespace lumen::lantest {

// The operations camsim journaled for one camera so far. The journal file is rewritten every 100 ms,
// so this waits (at most 5 s) until it holds at least `atLeast` of them.
std::vector<std::string> journaledOps(const QString& journalFile, const std::string& mac,
                                      std::size_t atLeast);

} // namespace lumen::lantest
