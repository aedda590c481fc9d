#pragma once

#include <map>
#include <optional>
#include <string>

namespace veltrano {

// The program's texts by catalogue id, read from a language's catalogue file.
// File form: one entry a line, "<id> <text>", with \n, \t and \\ as escapes; blank lines
// and lines starting with '#' are skipped.
class StringCatalogue {
public:
    // Parses catalogue text. On a malformed line returns false and names it in `error`.
    bool parse(const std::string& content, std::string* error = nullptr);
    // Far more than a catalogue holds; a larger file is not read.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    bool loadFile(const std::string& path, std::string* error = nullptr);
    std::optional<std::string> text(int id) const;
    size_t size() const { return texts_.size(); }

    // The English catalogue, built into the program from lang/.
    static const StringCatalogue& english();

private:
    std::map<int, std::string> texts_;
};

}  // namespace veltrano
