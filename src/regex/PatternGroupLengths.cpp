// Group lengths for the pattern graph. A group's alternative is copied into a text of its own, and
// every level of a nested group copies the next one, so scanning each copy for its closing parenthesis
// would take time in the square of the nesting. One scan of a text settles every group inside the one
// it starts from, and a copy answers from the text it was copied from while the group closes within
// the copied stretch: the characters the scan would see are the same.

#include "regex/PatternGraph.h"

#include <vector>

namespace lumen::regex {

// The copy of `stretch` (a view into `buffer`'s text) placed at `at` in a new text, pointed at the
// text the stretch itself was copied from when it lies within that copy.
PatternGraph::Copy PatternGraph::copyOf(uint32_t buffer, std::u16string_view stretch, size_t at) const {
    const Buffer& b = buffers_[buffer];
    Copy copy{buffer, static_cast<size_t>(stretch.data() - b.text.data()), at, stretch.size()};
    const Copy& source = b.copy;
    if (source.from != UINT32_MAX && copy.sourceAt >= source.at &&
        copy.sourceAt + copy.length <= source.at + source.length) {
        copy.from = source.from;
        copy.sourceAt = source.sourceAt + (copy.sourceAt - source.at);
    }
    return copy;
}

// What parenthesesLength gives for the text of `buffer` from `offset`, which holds a "(".
size_t PatternGraph::groupLength(uint32_t buffer, size_t offset) {
    const Copy& copy = buffers_[buffer].copy;
    if (copy.from != UINT32_MAX && offset >= copy.at && offset < copy.at + copy.length) {
        const size_t length = groupLength(copy.from, copy.sourceAt + (offset - copy.at));
        if (length != 0 && offset + length <= copy.at + copy.length)
            return length;
    }
    const std::vector<uint32_t>& settled = buffers_[buffer].groupLengths;
    if (settled.empty() || settled[offset] == 0)
        settleGroups(buffer, offset);
    return buffers_[buffer].groupLengths[offset] - 1;
}

// parenthesesLength from `offset`, recording on the way the length of every group it counts: each
// of those is what parenthesesLength gives from there, as its scan would see the same characters in
// the same state (outside brackets, not escaped). Groups left open never close: length 0.
void PatternGraph::settleGroups(uint32_t buffer, size_t offset) {
    Buffer& b = buffers_[buffer];
    const std::u16string_view text = b.text;
    std::vector<uint32_t>& lengths = b.groupLengths;
    if (lengths.empty())
        lengths.resize(text.size());
    std::vector<size_t> open;
    bool inBrackets = false;
    for (size_t i = offset; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'(') {
            if (!inBrackets)
                open.push_back(i);
        } else if (c == u')') {
            if (!inBrackets) {
                lengths[open.back()] = static_cast<uint32_t>(i - open.back() + 2);
                open.pop_back();
                if (open.empty())
                    return;
            }
        } else if (static_cast<char16_t>(c - u'[') <= 2) { // "[", "\\" or "]"
            if (c == u'\\')
                ++i;
            else
                inBrackets = c == u'[';
        }
    }
    for (size_t o : open)
        lengths[o] = 1;
}

} // namespace lumen::regex
