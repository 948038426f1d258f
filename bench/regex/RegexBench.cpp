// regex_bench: RegExprCheck on the wizard's validation patterns and typical field contents, next to
// PCRE2 (interpreted, no JIT) and std::regex doing the same whole-text check, then a ratio table.
// Every library compiles its pattern once, outside the timed loop (the engine keeps compiled patterns).
// The hostile cases are inputs picked to slow the engine down; only the engine runs them, both with the
// pattern kept from the previous check and with a new engine for every check (compiling included).
// Heap allocations per check are counted with a replaced operator new.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "regex/RegExpr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

uint64_t allocations = 0; // the benchmark runs on one thread

} // namespace

// Kept out of line: inlined, the compiler would take free() after operator new for a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int Accepted = 1;
constexpr int Refused = 0;

struct Case {
    const char* name;
    std::u16string pattern;
    std::u16string text;
    int outcome; // Accepted, Refused, or the number of the error the check raises
    bool withPeers;
};

std::u16string latin1Run(size_t length) {
    std::u16string s;
    for (size_t i = 0; i < length; ++i)
        s += static_cast<char16_t>(0x20 + (i * 7) % 0xE0);
    return s;
}

std::u16string nestedGroups(int depth) {
    std::u16string s;
    for (int i = 0; i < depth; ++i)
        s += u"(?:";
    return s + u"a" + std::u16string(static_cast<size_t>(depth), u')');
}

const std::u16string kDottedAddress =
    u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)";

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"password", u"[A-Za-z0-9_]{0,8}", u"Pass_w0r", Accepted, true},
        {"dotted_address", kDottedAddress, u"192.168.100.200", Accepted, true},
        {"wep_key", u"([A-Za-z0-9_]+|^$)", u"0123456789abcdefABCDEF_xyz", Accepted, true},
        {"latin1_32", u"[\\x00-\\xff]*", latin1Run(32), Accepted, true},
        {"latin1_499", u"[\\x00-\\xff]*", latin1Run(499), Accepted, true},
        // Hostile: a pattern as long as a field can be, nesting that reaches the depth limit,
        // backtracking whose failures depend on a back-reference's capture, and the longest field
        // typed into the address check (every start position fails).
        {"long_pattern", std::u16string(32767, u'a'), std::u16string(1001, u'a'), 20052, false},
        {"nested_groups", nestedGroups(10000), u"a", 20052, false},
        {"backref_nested", u"(a|a)*\\1$", std::u16string(40, u'a') + u"!", Refused, false},
        {"long_text", kDottedAddress, std::u16string(32766, u'1'), Refused, false},
        // Found by fuzzing: a group repeated by a brace count whose copies hold bars and a "(" that
        // never closes, so every node of the long rest would scan on for its alternatives.
        {"repeated_group", u"(a|ab|(c[({2,4-2]{1,2}|{162})72}|{1,2}|^,){500})7", u"", 20052, false},
    };
    return all;
}

int lumenOutcome(lumen::regex::RegExprEngine& engine, const Case& c) {
    try {
        return engine.RegExprCheck(c.text, c.pattern) ? Accepted : Refused;
    } catch (const lumen::regex::RegExprError& e) {
        return e.number();
    }
}

void lumenCheck(benchmark::State& state, const Case& c) {
    lumen::regex::RegExprEngine engine;
    int outcome = lumenOutcome(engine, c);
    const uint64_t allocationsBefore = allocations;
    for (auto _ : state)
        benchmark::DoNotOptimize(outcome = lumenOutcome(engine, c));
    state.counters["allocs"] =
        static_cast<double>(allocations - allocationsBefore) / static_cast<double>(state.iterations());
    if (outcome != c.outcome)
        state.SkipWithError("the engine gave another outcome");
}

void lumenFirstCheck(benchmark::State& state, const Case& c) {
    int outcome = Accepted;
    for (auto _ : state) {
        lumen::regex::RegExprEngine engine;
        benchmark::DoNotOptimize(outcome = lumenOutcome(engine, c));
    }
    if (outcome != c.outcome)
        state.SkipWithError("the engine gave another outcome");
}

void pcre2Check(benchmark::State& state, const Case& c) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pattern.data()), c.pattern.size(), 0, &error, &offset,
                      nullptr),
        pcre2_code_free);
    if (!code) {
        state.SkipWithError("PCRE2 refused the pattern");
        return;
    }
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(c.text.data());
    bool accepted = false;
    for (auto _ : state) {
        const int rc = pcre2_match(code.get(), subject, c.text.size(), 0, 0, data.get(), nullptr);
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
        accepted = rc > 0 && ov[0] == 0 && ov[1] == c.text.size();
        benchmark::DoNotOptimize(accepted);
    }
    if (!accepted)
        state.SkipWithError("PCRE2 refused the field");
}

void stdRegexCheck(benchmark::State& state, const Case& c) {
    const std::wstring pattern(c.pattern.begin(), c.pattern.end());
    const std::wstring text(c.text.begin(), c.text.end());
    const std::wregex re(pattern);
    bool accepted = false;
    for (auto _ : state) {
        std::wsmatch m;
        accepted = std::regex_search(text, m, re) && m.position(0) == 0 &&
                   static_cast<size_t>(m.length(0)) == text.size();
        benchmark::DoNotOptimize(accepted);
    }
    if (!accepted)
        state.SkipWithError("std::regex refused the field");
}

// Collects CPU nanoseconds per check by benchmark name for the ratio table: the median of the
// repetitions' CPU times, because the machines these run on are often shared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = r.run_name.function_name;
            cpuTimes_[name].push_back(r.GetAdjustedCPUTime());
            const auto counter = r.counters.find("allocs");
            if (counter != r.counters.end())
                allocations_[name] = counter->second.value;
        }
    }

    double nanoseconds(const std::string& name) const {
        const auto it = cpuTimes_.find(name);
        if (it == cpuTimes_.end())
            return 0;
        std::vector<double> times = it->second;
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    double allocationsPerCheck(const std::string& name) const {
        const auto it = allocations_.find(name);
        return it == allocations_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, std::vector<double>> cpuTimes_;
    std::map<std::string, double> allocations_;
};

void printRatios(const RatioReporter& reporter) {
    const auto find = [&](const char* library, const Case& c) {
        return reporter.nanoseconds(std::string(library) + "/" + c.name);
    };
    std::printf("\n%-16s %12s %12s %12s %14s %12s %14s\n", "case", "lumen ns", "pcre2 ns", "std ns",
                "lumen/pcre2", "std/lumen", "allocs/check");
    for (const Case& c : cases()) {
        const double lumen = find("lumen", c), pcre2 = find("pcre2", c), stdre = find("std_regex", c);
        if (!c.withPeers || lumen == 0)
            continue;
        std::printf("%-16s %12.0f %12.0f %12.0f %13.1fx %11.1fx %14.1f\n", c.name, lumen, pcre2, stdre,
                    pcre2 > 0 ? lumen / pcre2 : 0.0, stdre / lumen,
                    reporter.allocationsPerCheck(std::string("lumen/") + c.name));
    }
    std::printf("\n%-16s %16s %21s %14s\n", "hostile case", "lumen ns (kept)", "lumen ns (new engine)",
                "allocs/check");
    for (const Case& c : cases()) {
        const double kept = find("lumen", c);
        if (c.withPeers || kept == 0)
            continue;
        std::printf("%-16s %16.0f %21.0f %14.1f\n", c.name, kept, find("lumen_new_engine", c),
                    reporter.allocationsPerCheck(std::string("lumen/") + c.name));
    }
}

} // namespace

int main(int argc, char** argv) {
    for (const Case& c : cases()) {
        benchmark::RegisterBenchmark((std::string("lumen/") + c.name).c_str(), lumenCheck, c);
        if (!c.withPeers) {
            benchmark::RegisterBenchmark((std::string("lumen_new_engine/") + c.name).c_str(), lumenFirstCheck,
                                         c);
            continue;
        }
        benchmark::RegisterBenchmark((std::string("pcre2/") + c.name).c_str(), pcre2Check, c);
        benchmark::RegisterBenchmark((std::string("std_regex/") + c.name).c_str(), stdRegexCheck, c);
    }
    // Unless told otherwise: repetitions run in random order across the libraries, so that a change
    // in the machine's load falls on all of them alike, and the table reads their medians.
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        return std::any_of(args.begin(), args.end(),
                           [&](const char* a) { return std::string_view(a).starts_with(flag); });
    };
    std::string repetitions = "--benchmark_repetitions=10",
                interleaving = "--benchmark_enable_random_interleaving=true",
                minTime = "--benchmark_min_time=0.1";
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleaving.data());
    if (!given("--benchmark_min_time"))
        args.push_back(minTime.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
