// regex_bench: RegExprCheck on the wizard's validation patterns and typical field contents, next to
// PCRE2 (interpreted, no JIT) and std::regex doing the same whole-text check, then a ratio table.
// Every library compiles its pattern once, outside the timed loop (the engine keeps compiled patterns).

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "regex/RegExpr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::u16string pattern;
    std::u16string text;
};

std::u16string latin1Run(size_t length) {
    std::u16string s;
    for (size_t i = 0; i < length; ++i)
        s += static_cast<char16_t>(0x20 + (i * 7) % 0xE0);
    return s;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"password", u"[A-Za-z0-9_]{0,8}", u"Pass_w0r"},
        {"dotted_address", u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)",
         u"192.168.100.200"},
        {"wep_key", u"([A-Za-z0-9_]+|^$)", u"0123456789abcdefABCDEF_xyz"},
        {"latin1_32", u"[\\x00-\\xff]*", latin1Run(32)},
        {"latin1_499", u"[\\x00-\\xff]*", latin1Run(499)},
    };
    return all;
}

void lumenCheck(benchmark::State& state, const Case& c) {
    lumen::regex::RegExprEngine engine;
    bool accepted = engine.RegExprCheck(c.text, c.pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(accepted = engine.RegExprCheck(c.text, c.pattern));
    if (!accepted)
        state.SkipWithError("the engine refused the field");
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

// Collects CPU nanoseconds per check by benchmark name for the ratio table: CPU time and the fastest
// repetition, because the machines these run on are often shared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = r.run_name.function_name;
            const auto it = nanoseconds.find(name);
            if (it == nanoseconds.end() || r.GetAdjustedCPUTime() < it->second)
                nanoseconds[name] = r.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> nanoseconds;
};

void printRatios(const RatioReporter& reporter) {
    std::printf("\n%-16s %12s %12s %12s %14s %16s\n", "case", "lumen ns", "pcre2 ns", "std ns", "lumen/pcre2",
                "std/lumen");
    for (const Case& c : cases()) {
        const auto find = [&](const std::string& library) {
            const auto it = reporter.nanoseconds.find(library + "/" + c.name);
            return it == reporter.nanoseconds.end() ? 0.0 : it->second;
        };
        const double lumen = find("lumen"), pcre2 = find("pcre2"), stdre = find("std_regex");
        if (lumen == 0)
            continue;
        std::printf("%-16s %12.0f %12.0f %12.0f %13.1fx %15.1fx\n", c.name, lumen, pcre2, stdre,
                    pcre2 > 0 ? lumen / pcre2 : 0.0, stdre / lumen);
    }
}

} // namespace

int main(int argc, char** argv) {
    for (const Case& c : cases()) {
        benchmark::RegisterBenchmark((std::string("lumen/") + c.name).c_str(), lumenCheck, c);
        benchmark::RegisterBenchmark((std::string("pcre2/") + c.name).c_str(), pcre2Check, c);
        benchmark::RegisterBenchmark((std::string("std_regex/") + c.name).c_str(), stdRegexCheck, c);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
