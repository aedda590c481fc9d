#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace veltrano::cli {

// The names of the files a run reads and writes. A name may hold {port}, {factory} (the sensor's
// factory text) and {date} (YYYY-MM-DD), so that one command line serves every port of a
// production line; what is filled in is made safe for a file name. A file one port writes is
// kept to that port: with several ports at once, a second port that would write the same file is
// refused instead of overwriting the first one's.
class CliFileNames {
public:
    explicit CliFileNames(std::string date = today());

    // The local date as YYYY-MM-DD.
    static std::string today();
    // Whether `pattern` holds the placeholder {name}.
    static bool mentions(const std::string& pattern, const std::string& name);
    // The first {word} of `pattern` that is no placeholder, if any.
    static std::optional<std::string> unknownPlaceholder(const std::string& pattern);
    // `text` with every character but letters, digits, '-', '_' and '.' replaced by '_', and no
    // leading dot: no folder, drive, device or hidden name can come out of a port or a factory text.
    static std::string safe(const std::string& text);

    // `pattern` with its placeholders filled in; {factory} stays as written while the factory text is not known.
    std::string resolve(const std::string& pattern, const std::string& port,
                        const std::optional<std::string>& factory) const;
    // Takes the file `path` for `port`: nullopt when it is that port's now, else the port that has it.
    std::optional<std::string> claim(const std::string& path, const std::string& port);

private:
    static std::string key(const std::string& path);

    std::string date_;
    std::mutex lock_;
    std::map<std::string, std::string> claimed_;
};

}  // namespace veltrano::cli
