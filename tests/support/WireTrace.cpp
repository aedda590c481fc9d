/*
 * Reduces a recorded sequence to lines that repeat from run to run and checks them against a
 * stored file, or writes that file in recording mode. matchesGolden() puts the comment lines
 * first, adds the normalised lines, and then either saves the result or diffs it with what
 * readLines() returns.
 */
#include "WireTrace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "UnifiedDiff.h"

#ifndef VELTRANO_TRACE_DIR
#error "VELTRANO_TRACE_DIR names the folder of the golden traces"
#endif

namespace veltrano::test {

namespace {

bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// Only the line directly before counts: TX, RX, RX, RX keeps the first RX and turns the other two
// into one placeholder, and an RX after a port event is a sample even if a TX came before that
// event.
std::vector<std::string> collapseSamples(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool afterTransmit = false;
    for (const std::string& line : lines) {
        bool sample = startsWith(line, "RX: ") && !afterTransmit;
        afterTransmit = startsWith(line, "TX: ");
        if (!sample)
            out.push_back(line);
        else if (!out.empty() && out.back() != WireTrace::kPositionSamples)
            out.push_back(WireTrace::kPositionSamples);
    }
    return out;
}

// A, A, A, B becomes "A ×3", B.
std::vector<std::string> collapseRepeats(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size();) {
        size_t same = i + 1;
        while (same < lines.size() && lines[same] == lines[i]) ++same;
        size_t count = same - i;
        out.push_back(count == 1 ? lines[i] : lines[i] + " \u00d7" + std::to_string(count));
        i = same;
    }
    return out;
}

std::vector<std::string> readLines(const std::string& file, bool* found) {
    std::ifstream in(file, std::ios::binary);
    *found = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a checkout with CR LF
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::vector<std::string> WireTrace::normalise(const std::vector<std::string>& lines) {
    // Samples must go first. In TX, RX a, RX a the second RX is a sample; counting repeats first
    // would make "RX a ×2", a number that depends on timing.
    return collapseRepeats(collapseSamples(lines));
}

std::string WireTrace::path(const std::string& name) { return std::string(VELTRANO_TRACE_DIR) + "/" + name + ".trace"; }

bool WireTrace::recording() {
    const char* value = std::getenv("VELTRANO_RECORD_TRACES");
    // Any value other than exactly "1" leaves the golden files alone.
    return value && std::string(value) == "1";
}

::testing::AssertionResult WireTrace::matchesGolden(const std::string& name, const std::vector<std::string>& comments,
                                                    const std::vector<std::string>& lines) {
    std::vector<std::string> recorded;
    // The comments are compared as well, so changing one means recording the trace again.
    for (const std::string& comment : comments) recorded.push_back("# " + comment);
    for (const std::string& line : normalise(lines)) recorded.push_back(line);
    std::string file = path(name);
    if (recording()) {
        // A name may contain subfolders, which need not exist yet.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const std::string& line : recorded) out << line << '\n';
        // Flushing before the test brings out write errors that buffering would hide until the
        // stream closes.
        if (!out.flush()) return ::testing::AssertionFailure() << "cannot write " << file;
        return ::testing::AssertionSuccess() << "recorded " << file;
    }
    bool found = false;
    std::vector<std::string> golden = readLines(file, &found);
    if (!found)
        return ::testing::AssertionFailure()
               << "no golden trace " << file << "; record it with VELTRANO_RECORD_TRACES=1 and look at it";
    // The golden file is the "before" side: '-' marks lines that are missing now, '+' lines that
    // are new.
    std::string diff = UnifiedDiff::of(golden, recorded, file, name + " (recorded now)");
    if (diff.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the wire trace differs from its golden file:\n" << diff;
}

}  // namespace veltrano::test
