#pragma once

#include <istream>
#include <ostream>

namespace veltrano::cli {

// "veltrano-cli password": asks for the expert password twice and prints the settings line
// that holds it, for an administrator to put into the installation's settings. From a
// terminal the password is read without echo and the questions go to the error stream, so
// that standard output holds the line alone; from a pipe it reads two lines.
class CliPassword {
public:
    CliPassword(std::istream& in, std::ostream& out, std::ostream& err, bool terminal);
    int run();

private:
    bool readOne(const char* question, std::string* password);

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
};

}  // namespace veltrano::cli
