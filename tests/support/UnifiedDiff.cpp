#include "UnifiedDiff.h"

#include <algorithm>


namespace veltrano::test {

namespace {

constexpr size_t kContext = 3;

// One line of the edit script: ' ' kept, '-' only before, '+' only after.
struct Edit {
    char kind;
    size_t before;  // index of the line in `before` (for ' ' and '-') or of the next one
    size_t after;
};

// The longest common subsequence by its table: traces are short, so its size is no concern.
std::vector<Edit> editScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::vector<size_t>> common(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;)
        for (size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Edit> edits;
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j])
            edits.push_back({' ', i++, j++});
        else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1]))
            edits.push_back({'-', i++, j});
        else
            edits.push_back({'+', i, j++});
    }
    return edits;
}

// "start,count" as diff writes it: a range of one line is its number alone, an empty one the line before it.
std::string range(size_t start, size_t count) {
    if (count == 1) return std::to_string(start + 1);
    return std::to_string(count ? start + 1 : start) + "," + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff::of(const std::vector<std::string>& before, const std::vector<std::string>& after,
                            const std::string& beforeName, const std::string& afterName) {
    std::vector<Edit> edits = editScript(before, after);
    std::vector<size_t> changes;
    for (size_t k = 0; k < edits.size(); ++k)
        if (edits[k].kind != ' ') changes.push_back(k);
    std::string out;
    for (size_t c = 0; c < changes.size();) {
        // A hunk: changes no more than twice the context apart, with the context around them.
        size_t lastChange = c;
        while (lastChange + 1 < changes.size() && changes[lastChange + 1] - changes[lastChange] <= 2 * kContext + 1)
            ++lastChange;
        size_t first = changes[c] >= kContext ? changes[c] - kContext : 0;
        size_t last = std::min(edits.size(), changes[lastChange] + kContext + 1);
        size_t beforeCount = 0, afterCount = 0;
        for (size_t k = first; k < last; ++k) {
            if (edits[k].kind != '+') ++beforeCount;
            if (edits[k].kind != '-') ++afterCount;
        }
        if (out.empty()) out = "--- " + beforeName + "\n+++ " + afterName + "\n";
        out +=
            "@@ -" + range(edits[first].before, beforeCount) + " +" + range(edits[first].after, afterCount) + " @@\n";
        for (size_t k = first; k < last; ++k)
            out += std::string(1, edits[k].kind) +
                   (edits[k].kind == '+' ? after[edits[k].after] : before[edits[k].before]) + "\n";
        c = lastChange + 1;
    }
    return out;
}

}  // namespace veltrano::test
