// The command line's arguments, one per line of the input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CliOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> arguments;
    // The limit of 64 is tested after a line has been read, so a 65th line is read and then
    // dropped. An empty line still becomes an empty argument.
    for (std::string line; std::getline(lines, line) && arguments.size() < 64;) arguments.push_back(line);
    std::string error;
    veltrano::cli::CliOptionParser::parse(arguments, &error);
    return 0;
}
