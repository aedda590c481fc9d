#pragma once

#include <string>
#include <vector>

namespace veltrano::test {

// The differences between two texts of lines as `diff -u` shows them, with three lines of
// context; empty when the texts are the same.
class UnifiedDiff {
public:
    static std::string of(const std::vector<std::string>& before, const std::vector<std::string>& after,
                          const std::string& beforeName, const std::string& afterName);
};

}  // namespace veltrano::test
