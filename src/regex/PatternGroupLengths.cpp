// Group lengths and alternative splits for the pattern graph. A group's alternative is copied into a
// text of its own, and every level of a nested group copies the next one, so scanning each copy for its
// closing parenthesis would take time in the square of the nesting. One scan of a text settles every
// group inside the one it starts from, and a copy answers from the text it was copied from while the
// group closes within the copied stretch: the characters the scan would see are the same. Likewise
// every node of a text would scan the rest of it for its first "|": the answers are kept per position.

#include "regex/PatternGraph.h"

#include "regex/Scanners.h"

#include <algorithm>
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

// What parenthesesLength gives for the text of `buffer` from `offset`, which holds a "(". In a text's
// tail (another node's text, copied) the scan would see that node's characters: its text answers.
size_t PatternGraph::groupLength(uint32_t buffer, size_t offset) {
    while (offset >= buffers_[buffer].tailFrom) {
        const Buffer& b = buffers_[buffer];
        const Node& tail = nodes_[b.tail];
        offset = tail.offset + (offset - b.tailFrom);
        buffer = tail.buffer;
    }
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
// the same state (outside brackets, not escaped). Groups left open never close: length 0. Groups
// opening in the tail are left to the tail's text.
void PatternGraph::settleGroups(uint32_t buffer, size_t offset) {
    Buffer& b = buffers_[buffer];
    const std::u16string_view text = b.text;
    const size_t own = std::min(text.size(), b.tailFrom);
    std::vector<uint32_t>& lengths = b.groupLengths;
    if (lengths.empty())
        lengths.resize(own);
    std::vector<size_t> open;
    bool inBrackets = false;
    for (size_t i = offset; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'(') {
            if (!inBrackets)
                open.push_back(i);
        } else if (c == u')') {
            if (!inBrackets) {
                if (open.back() < own)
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
    for (size_t o : open) {
        if (o < own)
            lengths[o] = 1;
    }
}

// What findAlternativeSplit gives for the text of `buffer` from `offset`, as a position in that text.
// The scan's only state is where it stands and it depends only on the text from there to the end, so
// every position it passes has the answer it ends with: each is recorded once, and a scan that reaches
// a text's tail (the text of another node, copied) takes that node's answer.
size_t PatternGraph::alternativeSplit(uint32_t buffer, size_t offset) {
    constexpr uint32_t kNone = UINT32_MAX;
    struct Hop {
        size_t tailFrom; // where the tail starts in the text left
        size_t tailAt;   // where it starts in the tail's own text
    };
    std::vector<Hop> hops; // rarely more than a few
    splitPath_.clear();
    size_t answer = std::u16string_view::npos;
    size_t i = offset;
    for (;;) {
        Buffer& b = buffers_[buffer];
        if (i >= b.text.size())
            break;
        if (i >= b.tailFrom) {
            const Node& tail = nodes_[b.tail];
            hops.push_back(Hop{b.tailFrom, tail.offset});
            splitPath_.emplace_back(UINT32_MAX, 0); // the hop, in the path's order
            i = tail.offset + (i - b.tailFrom);
            buffer = tail.buffer;
            continue;
        }
        if (b.splits.empty())
            b.splits.resize(std::min(b.text.size(), b.tailFrom), 0);
        if (const uint32_t known = b.splits[i]; known != 0) {
            answer = known == kNone ? std::u16string_view::npos : known - 1;
            break;
        }
        const char16_t c = b.text[i];
        if (c == u'|') {
            answer = i;
            break;
        }
        splitPath_.emplace_back(buffer, i);
        size_t step = 1;
        if (c == u'(')
            step = groupLength(buffer, i);
        else if (c == u'[')
            step = squareBracketsLength(std::u16string_view(buffers_[buffer].text).substr(i));
        else if (c == u'\\')
            step = 2;
        i += step == 0 ? 1 : step; // an unbalanced "(" or "[" is skipped as one character
    }
    // Back along the path: each hop turns the tail's answer into the text's own.
    for (size_t k = splitPath_.size(); k-- > 0;) {
        const auto [at, position] = splitPath_[k];
        if (at == UINT32_MAX) {
            const Hop hop = hops.back();
            hops.pop_back();
            if (answer != std::u16string_view::npos)
                answer = answer - hop.tailAt + hop.tailFrom;
            continue;
        }
        buffers_[at].splits[position] =
            answer == std::u16string_view::npos ? kNone : static_cast<uint32_t>(answer + 1);
    }
    return answer;
}

} // namespace lumen::regex
