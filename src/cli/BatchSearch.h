#pragma once
// The search a batch command (assign, update) starts with: one search of the segments, then the
// address ranges by unicast (their cameras join the list, each once by MAC), with a progress line on
// stderr meanwhile when that is a terminal. Blocks the calling thread; needs a QCoreApplication.

#include "camera/AddressRanges.h"
#include "camera/CameraAccess.h"
#include "camera/FoundDevice.h"
#include "tasks/CameraList.h"

#include <atomic>
#include <iosfwd>
#include <optional>
#include <vector>

namespace lumen::cli {

// The devices listed (`which`), the search's note said on err; nothing when the search could not run,
// with why on err. Once `stop` (when given) is set, the search of the ranges ends where it is, with
// what it found so far.
std::optional<std::vector<camera::FoundDevice>>
searchForBatch(const camera::CameraAccessFactory& cameras, const std::vector<camera::AddressRange>& ranges,
               tasks::Listing which, std::ostream& err, bool progress,
               const std::atomic<bool>* stop = nullptr);

} // namespace lumen::cli
