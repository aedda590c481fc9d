/*
 * Turns INI text into a map of sections, each mapping names to values, and answers lookups from
 * it. Loading reads the file up to a size limit and passes its text to the parser, which remembers
 * the latest header as it goes. Names are folded the same way when stored and when looked up.
 * Parsing adds to what is already held and clears nothing.
 */
#include "IniFile.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "../platform/FileSystem.h"

namespace veltrano {

namespace {

std::string trim(const std::string& text) {
    // '\r' is included because getline removes only the '\n' of a CRLF line end.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string unquote(const std::string& text) {
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

}  // namespace

std::string IniFile::key(const std::string& text) {
    std::string lowered = trim(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool IniFile::load(const std::string& path, int* error) {
    std::string content;
    int failure = FileSystem::readRegularFile(path, kMaxFileBytes, &content);
    if (error) *error = failure;
    if (failure) return false;
    parse(content);
    return true;
}

void IniFile::parse(const std::string& content) {
    std::istringstream lines(content);
    std::string line;
    std::string current;
    while (std::getline(lines, line)) {
        std::string text = trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text.front() == '[' && text.back() == ']') {
            current = key(text.substr(1, text.size() - 2));
            // Creates the entry even if no value follows, so hasSection finds an empty section.
            sections_[current];
            continue;
        }
        size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        // Splits at the first '=', so a = "x=1 " stores x=1 with its trailing space under a; a
        // repeated name keeps its last value.
        sections_[current][key(text.substr(0, equals))] = unquote(trim(text.substr(equals + 1)));
    }
}

bool IniFile::hasSection(const std::string& section) const { return sections_.count(key(section)) != 0; }

std::optional<std::string> IniFile::value(const std::string& section, const std::string& name) const {
    auto found = sections_.find(key(section));
    if (found == sections_.end()) return std::nullopt;
    auto entry = found->second.find(key(name));
    if (entry == found->second.end()) return std::nullopt;
    return entry->second;
}

std::map<std::string, std::string> IniFile::section(const std::string& section) const {
    auto found = sections_.find(key(section));
    return found == sections_.end() ? std::map<std::string, std::string>{} : found->second;
}

}  // namespace veltrano
