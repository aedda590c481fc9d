/*
 * Splits text into lines without their line ends and loads files whole; a last line without a line
 * end still counts, and readFile sets the error to 0 on success.
 */
#include "TextLines.h"

#include "../platform/FileSystem.h"

namespace veltrano {

bool TextLines::next(std::string& line) {
    if (!std::getline(lines_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool TextLines::readFile(const std::string& path, size_t maxBytes, std::string* content, int* error) {
    *error = FileSystem::readRegularFile(path, maxBytes, content);
    return *error == 0;
}

}  // namespace veltrano
