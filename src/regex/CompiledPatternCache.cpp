/*
 * Compiles patterns through the escape pass, the group pass and the graph, and keeps the results
 * in a list ordered by last use. get moves a hit to the front, or compiles a miss and puts it
 * there, and trim looks only at that front entry.
 */
#include "regex/CompiledPatternCache.h"

#include "regex/EscapeExpansion.h"
#include "regex/GroupCompiler.h"

#include <cstring>

namespace lumen::regex {

std::unique_ptr<CompiledPattern> compilePattern(const std::u16string& pattern) {
    auto compiled = std::make_unique<CompiledPattern>();
    try {
        const CompiledText text = processParentheses(expandEscapes(pattern));
        compiled->groupCount = text.groupCount;
        compiled->graph = std::make_unique<PatternGraph>(text.text, text.groupCount);
    } catch (PatternFault& fault) {
        compiled->fault = std::move(fault);
    }
    return compiled;
}

namespace {

// Equality of the code units; memcmp is many times faster than comparing character by character.
bool samePattern(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

} // namespace

CompiledPattern& CompiledPatternCache::get(const std::u16string& pattern) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (samePattern(it->pattern, pattern)) {
            if (it != entries_.begin())
                entries_.splice(entries_.begin(), entries_, it);
            return *entries_.front().compiled;
        }
    }
    entries_.push_front(Entry{pattern, compilePattern(pattern)});
    if (entries_.size() > capacity_)
        entries_.pop_back();
    return *entries_.front().compiled;
}

void CompiledPatternCache::trim() {
    if (entries_.empty())
        return;
    const auto& graph = entries_.front().compiled->graph;
    if (graph && graph->footprint() > maxFootprint_)
        entries_.pop_front();
}

} // namespace lumen::regex
