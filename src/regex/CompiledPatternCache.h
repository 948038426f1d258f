#pragma once
// Compiled patterns kept between calls. A pattern's escape and group passes always give the same text
// (or the same fault), and its graph depends on nothing but that text, so both are kept for the most
// recently used patterns and reused; a graph that grew very large is dropped after its call.

#include "regex/PatternFault.h"
#include "regex/PatternGraph.h"

#include <list>
#include <memory>
#include <optional>
#include <string>

namespace lumen::regex {

struct CompiledPattern {
    std::optional<PatternFault> fault; // set when the escape or group pass refused the pattern
    int groupCount = 0;
    std::unique_ptr<PatternGraph> graph;
};

class CompiledPatternCache {
public:
    explicit CompiledPatternCache(size_t capacity = 16, size_t maxFootprint = 4u << 20)
        : capacity_(capacity), maxFootprint_(maxFootprint) {}

    // The compiled form of `pattern`, compiled now if it is not kept. Valid until the next get or trim.
    CompiledPattern& get(const std::u16string& pattern);
    // Drops the most recently used pattern if its graph has grown beyond the footprint limit.
    void trim();

private:
    struct Entry {
        std::u16string pattern;
        std::unique_ptr<CompiledPattern> compiled;
    };
    size_t capacity_;
    size_t maxFootprint_;
    std::list<Entry> entries_; // most recently used first
};

std::unique_ptr<CompiledPattern> compilePattern(const std::u16string& pattern);

} // namespace lumen::regex
