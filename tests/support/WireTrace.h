#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrano::test {

// A sequence's frames as a golden file keeps them: lines that do not depend on timing, compared
// with the file of its name in the traces folder. With VELTRANO_RECORD_TRACES=1 in the
// environment the file is written instead, which is how traces change on purpose.
class WireTrace {
public:
    // The rules that take out what timing decides:
    // - an RX line that follows no TX line is a position sample of the stream; a run of them
    //   becomes one line, whatever its length, and a run that opens the trace (samples still under
    //   way when the sequence began) is dropped;
    // - a line repeated right after itself is kept once, with "×N" for the number of times.
    static std::vector<std::string> normalise(const std::vector<std::string>& lines);

    // The golden file's name in the traces folder.
    static std::string path(const std::string& name);
    // Compares `lines` (normalised here) with the golden file `name`, under comment lines
    // ("# ...") that say what the trace is of; on a mismatch the message is a unified diff.
    static ::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<std::string>& comments,
                                                    const std::vector<std::string>& lines);
    static bool recording();

    static constexpr const char* kPositionSamples = "RX: <position samples>";
};

}  // namespace veltrano::test
