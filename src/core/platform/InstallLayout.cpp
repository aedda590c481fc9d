#include "InstallLayout.h"

#include <filesystem>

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

std::string InstallLayout::prefix() {
    std::string program = executablePath();
    if (program.empty()) return {};
    return fs::path(program).parent_path().parent_path().string();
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
