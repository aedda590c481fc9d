/*
 * File-name patterns are filled in here, and a table records which port writes which file. One
 * scanner finds the {word} groups both for the check on unknown words and for the filling in, so
 * the two agree on what a placeholder is. Filled-in values go through safe(), while the text
 * around them stays as written. The table is shared by the ports and has its own lock.
 */
#include "CliFileNames.h"

#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/report/SetupReport.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

namespace {
const std::array<std::string, 3> kPlaceholders{"port", "factory", "date"};

// Each "{word}" of `pattern` (letters only inside), by position and word.
template <typename Visit>
void forEachPlaceholder(const std::string& pattern, Visit visit) {
    // The search resumes one character after the opening brace, not after the closing one: in
    // "{{port}" the first try yields "{port", which is not all letters, and the second finds
    // "port".
    for (size_t open = pattern.find('{'); open != std::string::npos; open = pattern.find('{', open + 1)) {
        size_t close = pattern.find('}', open);
        if (close == std::string::npos) return;
        std::string word = pattern.substr(open + 1, close - open - 1);
        bool letters = !word.empty();
        for (char c : word) letters = letters && std::isalpha(static_cast<unsigned char>(c));
        if (letters) visit(open, word);
    }
}
}  // namespace

CliFileNames::CliFileNames(std::string date) : date_(std::move(date)) {}

std::string CliFileNames::today() { return SetupReport::localDate(std::time(nullptr)); }

bool CliFileNames::mentions(const std::string& pattern, const std::string& name) {
    return pattern.find("{" + name + "}") != std::string::npos;
}

std::optional<std::string> CliFileNames::unknownPlaceholder(const std::string& pattern) {
    std::optional<std::string> unknown;
    forEachPlaceholder(pattern, [&](size_t, const std::string& word) {
        bool known = false;
        for (const auto& name : kPlaceholders) known = known || word == name;
        if (!known && !unknown) unknown = "{" + word + "}";
    });
    return unknown;
}

std::string CliFileNames::safe(const std::string& text) {
    std::string name;
    for (char c : text) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
        name += kept ? c : '_';
    }
    // Done after the replacing: "../a" becomes ".._a" and then "_._a".
    if (!name.empty() && name[0] == '.') name[0] = '_';
    return name;
}

std::string CliFileNames::resolve(const std::string& pattern, const std::string& port,
                                  const std::optional<std::string>& factory) const {
    std::string name;
    size_t copied = 0;
    forEachPlaceholder(pattern, [&](size_t open, const std::string& word) {
        bool known = word == "port" || word == "date" || (word == "factory" && factory);
        if (!known) return;  // kept as written
        const std::string& value = word == "port" ? port : word == "factory" ? *factory : date_;
        name += pattern.substr(copied, open - copied) + safe(value);
        // The 2 stands for the braces. In "log-{port}.csv" the brace opens at 4, so copying
        // resumes at 4 + 4 + 2 = 10, with ".csv".
        copied = open + word.size() + 2;
    });
    return name + pattern.substr(copied);
}

std::string CliFileNames::key(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Normalising gives "a/../b.csv" and "b.csv" one key, and the file need not exist yet.
    return error ? path : absolute.lexically_normal().string();
}

std::optional<std::string> CliFileNames::claim(const std::string& path, const std::string& port) {
    std::lock_guard<std::mutex> guard(lock_);
    // emplace leaves an existing entry alone, so the first port keeps the file and may claim it
    // again.
    auto [owner, added] = claimed_.emplace(key(path), port);
    if (added || owner->second == port) return std::nullopt;
    return owner->second;
}

}  // namespace veltrano::cli
