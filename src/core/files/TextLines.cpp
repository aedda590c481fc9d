#include "TextLines.h"

#include <cerrno>
#include <fstream>

namespace veltrano {

bool TextLines::next(std::string& line) {
    if (!std::getline(lines_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool TextLines::readFile(const std::string& path, std::string* content, int* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = errno;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    *content = text.str();
    *error = 0;
    return true;
}

}  // namespace veltrano
