/*
 * Reads numbered texts from a catalogue into a map and looks them up by id. loadFile and the
 * built-in English catalogue both go through parse, which adds to the map without emptying it, so
 * a later entry replaces an earlier one with the same id.
 */
#include "StringCatalogue.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "../platform/FileSystem.h"
#include "../platform/SystemError.h"

namespace veltrano {

extern const char* const kEnglishCatalogueSource;  // generated from lang/english.catalogue

namespace {

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept. Before a letter other
        // than n or t the backslash is dropped and the letter stays.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

}  // namespace

bool StringCatalogue::parse(const std::string& content, std::string* error) {
    std::istringstream lines(content);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Skipped lines are counted too, so the number in an error matches the line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        // Five digits at most keep the id within 99999, so stoi cannot overflow. A line that
        // starts with a blank has no digits and is refused; entries read before a refused line
        // stay in the map.
        if (digits == 0 || digits > 5 || (digits < line.size() && line[digits] != ' ' && line[digits] != '\t')) {
            if (error) *error = "line " + std::to_string(number) + " does not start with a string id";
            return false;
        }
        int id = std::stoi(line.substr(0, digits));
        size_t start = line.find_first_not_of(" \t", digits);
        // For "12 Hello" the digits end at 2 and the text starts at 3. An id alone gets an empty
        // text, which text() returns as found, unlike an unknown id.
        texts_[id] = start == std::string::npos ? std::string() : unescape(line.substr(start));
    }
    return true;
}

bool StringCatalogue::loadFile(const std::string& path, std::string* error) {
    std::string content;
    if (int failure = FileSystem::readRegularFile(path, kMaxFileBytes, &content)) {
        if (error) *error = path + ": " + (failure > 0 ? SystemError::text(failure) : "not a catalogue file");
        return false;
    }
    std::string detail;
    if (!parse(content, &detail)) {
        if (error) *error = path + ": " + detail;
        return false;
    }
    return true;
}

std::optional<std::string> StringCatalogue::text(int id) const {
    auto found = texts_.find(id);
    if (found == texts_.end()) return std::nullopt;
    return found->second;
}

const StringCatalogue& StringCatalogue::english() {
    // Built on the first call and shared afterwards; the language makes sure this happens once
    // even when several threads call.
    static const StringCatalogue catalogue = [] {
        StringCatalogue built;
        built.parse(kEnglishCatalogueSource);
        return built;
    }();
    return catalogue;
}

}  // namespace veltrano
