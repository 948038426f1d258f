#pragma once
// What the lossy benchmarks of lan_bench share: the shares of frames they lose, a bed losing one of
// them, and the median of their runs' times.

#include "testbed/LanBed.h"

#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace lumen::lanbench {

// The shares lost, in %, as the benchmark's argument.
inline void lossShares(benchmark::internal::Benchmark* benchmark) {
    for (int percent : {0, 1, 5, 10, 20})
        benchmark->Arg(percent);
}

// The bed ready and losing `percent` % of the frames to and from the workstation; false, with the
// benchmark skipped and why, when it is not.
inline bool lossy(testbed::LanBed& bed, int percent, benchmark::State& state) {
    if (!bed.ready()) {
        state.SkipWithError(bed.why().toStdString().c_str());
        return false;
    }
    if (!bed.fault({QStringLiteral("loss"), QString::number(percent)})) {
        state.SkipWithError(bed.faultError().toStdString().c_str());
        return false;
    }
    return true;
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace lumen::lanbench
