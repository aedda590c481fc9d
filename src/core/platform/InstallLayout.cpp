#include "InstallLayout.h"

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace veltrano {

namespace fs = std::filesystem;

std::string InstallLayout::executablePath() {
    std::error_code error;
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (length == 0 || length >= std::size(buffer)) return {};
    return fs::path(std::wstring(buffer, length)).string();
#else
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
#endif
}

namespace {

// The prefix the file beside a program names; empty when there is no such file (an
// installation) or it names nothing.
fs::path namedPrefix(const fs::path& programFolder) {
    constexpr std::uintmax_t kMaxSize = 4096;
    fs::path file = programFolder / InstallLayout::kPrefixFile;
    std::error_code error;
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > kMaxSize || error) return {};
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return {};
    fs::path named = (programFolder / fs::path(line)).lexically_normal();
    // "a/b/.." normalises to "a/": without the closing separator the last name is the folder's.
    return named.has_filename() ? named : named.parent_path();
}

}  // namespace

std::string InstallLayout::prefix() {
    std::string program = executablePath();
    if (program.empty()) return {};
    return prefixOf(fs::path(program).parent_path().string());
}

std::string InstallLayout::prefixOf(const std::string& programFolder) {
    fs::path folder(programFolder);
    fs::path named = namedPrefix(folder);
    return named.empty() ? folder.parent_path().string() : named.string();
}

std::string InstallLayout::settingsFileFor(const std::string& prefix) {
    fs::path root(prefix);
    fs::path etc = root.filename() == "usr" ? root.parent_path() / "etc" : root / "etc";
    return (etc / "veltrano" / "veltrano.ini").string();
}

std::string InstallLayout::resolve(const std::string& path) {
    if (path.empty() || fs::path(path).is_absolute()) return path;
    std::string base = prefix();
    if (base.empty()) return path;
    std::string joined = (fs::path(base) / path).string();
    // A folder keeps its closing separator: file names are appended to it.
    if ((path.back() == '/' || path.back() == '\\') && joined.back() != path.back()) joined += path.back();
    return joined;
}

}  // namespace veltrano
