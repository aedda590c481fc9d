#pragma once

#include <sstream>
#include <string>

namespace veltrano {

// The lines of a text file as the program's files are read: CR LF or a bare LF ends a line.
class TextLines {
public:
    explicit TextLines(const std::string& content) : lines_(content) {}
    // The next line without its line end; false at the end of the text.
    bool next(std::string& line);

    // A whole regular file of at most `maxBytes`; false with the error in `error` when it
    // cannot be read (FileSystem's codes for a file that is not regular or too large).
    static bool readFile(const std::string& path, size_t maxBytes, std::string* content, int* error);

private:
    std::istringstream lines_;
};

}  // namespace veltrano
