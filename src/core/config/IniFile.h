#pragma once

#include <map>
#include <optional>
#include <string>

namespace veltrano {

// A read-only INI file: "[section]" headers and "name=value" lines. Section and value
// names compare without regard to letter case, as registry keys do.
class IniFile {
public:
    // Far more than any settings file holds; a larger file is not read.
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    // False when the file cannot be read, with the error in `error` when given.
    bool load(const std::string& path, int* error = nullptr);
    void parse(const std::string& content);
    bool hasSection(const std::string& section) const;
    std::optional<std::string> value(const std::string& section, const std::string& name) const;
    // Every name=value of one section, in name order.
    std::map<std::string, std::string> section(const std::string& section) const;

private:
    static std::string key(const std::string& text);
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace veltrano
