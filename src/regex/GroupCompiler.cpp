/*
 * Compiles the group structure with an explicit stack of frames, one per open group, all writing
 * to one output. GroupEnds tells each '(' where its ')' is, which fixes the frame's inner text.
 * Escape pairs and whole bracket expressions are copied as units, so parentheses inside them are
 * never structural. A frame that runs out writes its marker and ')', and its parent resumes.
 */
#include "regex/GroupCompiler.h"

#include "regex/EscapeExpansion.h"
#include "regex/PatternFault.h"
#include "regex/RegExprError.h"
#include "regex/Scanners.h"

#include <vector>

namespace lumen::regex {
namespace {

// close_ holds the ')' index of each scanned '(', kUnknown before a scan covers it, and
// kNeverCloses if its group stays open to the end.
constexpr ptrdiff_t kUnknown = -2;
constexpr ptrdiff_t kNeverCloses = -1;

// Where each group opened at a position closes. One scan from an opening parenthesis settles every
// group nested in it, so deeply nested patterns stay linear.
class GroupEnds {
public:
    explicit GroupEnds(std::u16string_view text) : text_(text), close_(text.size(), kUnknown) {}

    // Length of the group opened at `at` within a text ending at `end`, or 0 if it does not close there.
    size_t lengthWithin(size_t at, size_t end) {
        if (close_[at] == kUnknown)
            scanFrom(at);
        const ptrdiff_t close = close_[at];
        if (close == kNeverCloses || static_cast<size_t>(close) >= end)
            return 0;
        return static_cast<size_t>(close) - at + 1;
    }

private:
    void scanFrom(size_t at) {
        std::vector<size_t> open;
        bool inBrackets = false;
        for (size_t i = at; i < text_.size(); ++i) {
            const char16_t c = text_[i];
            // A backslash skips the next character, so \( and \) never count; bracket expressions
            // do not nest.
            if (c == u'\\') {
                ++i;
            } else if (c == u'[') {
                inBrackets = true;
            } else if (c == u']') {
                inBrackets = false;
            } else if (!inBrackets && c == u'(') {
                open.push_back(i);
            } else if (!inBrackets && c == u')') {
                close_[open.back()] = static_cast<ptrdiff_t>(i);
                open.pop_back();
                if (open.empty())
                    return;
            }
        }
        // In ((a) the inner group closes at index 3 and the outer one is marked here, so the group
        // pass then faults on it.
        for (size_t o : open)
            close_[o] = kNeverCloses;
    }

    std::u16string_view text_;
    std::vector<ptrdiff_t> close_;
};

// One group being compiled; its output is appended to the shared output from `outStart` on.
struct Frame {
    size_t pos; // next character to compile
    size_t end; // end of this (inner) text
    size_t outStart;
    std::u16string marker;
};

} // namespace

CompiledText processParentheses(std::u16string_view text) {
    CompiledText result;
    std::u16string& out = result.text;
    GroupEnds groupEnds(text);
    std::vector<Frame> frames;
    // The root frame spans the whole text and has no marker, and the loop ends when that frame
    // runs out.
    frames.push_back(Frame{0, text.size(), 0, {}});
    for (;;) {
        Frame& f = frames.back();
        if (f.pos >= f.end) {
            if (frames.size() == 1)
                break;
            // A capturing group's marker also comes just before its ')', so group 1 written (ab)
            // becomes '(', code 1, 'ab', code 1, ')'.
            out += f.marker + u")";
            frames.pop_back();
            continue;
        }
        const std::u16string_view rest = text.substr(f.pos, f.end - f.pos);
        const char16_t c = rest[0];
        if (c == u'\\') {
            // An escape pair is copied whole; a backslash that ends the frame's text is copied
            // alone.
            const size_t n = rest.size() >= 2 ? 2 : 1;
            out.append(rest.substr(0, n));
            f.pos += n;
        } else if (c == u'[') {
            const size_t n = squareBracketsLength(rest);
            if (n == 0)
                raisePatternFault(kErrBadPattern, u"ProcessParentheses",
                                  u"Invalid regular expression: A closing ] expected.");
            out.append(rest.substr(0, n));
            f.pos += n;
        } else if (c == u'(') {
            const size_t n = groupEnds.lengthWithin(f.pos, f.end);
            if (n == 0)
                raisePatternFault(kErrBadPattern, u"ProcessParentheses",
                                  u"Invalid regular expression: A closing ) expected: " +
                                      printableRegExpr(out.substr(f.outStart) + std::u16string(rest)));
            const std::u16string_view group = rest.substr(0, n);
            const size_t groupStart = f.pos;
            f.pos += n;
            if (group.starts_with(u"(?#"))
                continue; // a comment: nothing inside is compiled or numbered
            size_t innerStart = groupStart + 3;
            std::u16string prefix;
            std::u16string marker;
            if (group.starts_with(u"(?:")) {
                // no prefix, no marker
            } else if (group.starts_with(u"(?=") || group.starts_with(u"(?!")) {
                // A look-ahead keeps its '?=' or '?!' after the '(', and its inner text starts
                // past those three characters, as for '(?:'.
                prefix = group.substr(1, 2);
            } else if (group[1] != u'?' || group == u"()") {
                // Groups are numbered from 1 in the order their '(' is met; the 32nd raises a
                // fault.
                if (++result.groupCount > kMaxGroups)
                    raisePatternFault(kErrBadPattern, u"CreateMatch",
                                      u"Too many subexpressions in regular expression (max 31).");
                innerStart = groupStart + 1;
                marker = std::u16string(1, static_cast<char16_t>(result.groupCount));
            } else {
                raisePatternFault(kErrBadPattern, u"ProcessParentheses",
                                  u"Invalid extended regular expression syntax: " + std::u16string(group));
            }
            out += u"(" + prefix + marker;
            // The frame ends at the group's ')' index, so that ')' is not copied now but written
            // when the frame runs out.
            frames.push_back(Frame{innerStart, groupStart + n - 1, out.size(), std::move(marker)});
        } else {
            out += c;
            f.pos += 1;
        }
    }
    return result;
}

} // namespace lumen::regex
