/*
 * Reads a new password twice and prints the settings line made from it once both entries agree and
 * UnlockSetting has no objection. Each refusal explains itself on the error stream, returns
 * kExitPasswordRefused and leaves standard output empty.
 */
#include "CliPassword.h"

#include <string>

#include "CliTerminal.h"
#include "ExitCode.h"
#include "core/config/UnlockSetting.h"

namespace veltrano::cli {

CliPassword::CliPassword(std::istream& in, std::ostream& out, std::ostream& err, bool terminal)
    : in_(in), out_(out), err_(err), terminal_(terminal) {}

bool CliPassword::readOne(const char* question, std::string* password) {
    if (terminal_) {
        err_ << question << std::flush;
        // Echo goes off after the question is out and comes back whether or not the read
        // succeeded; a return in between would leave the terminal silent.
        CliTerminal::setInputEcho(false);
    }
    // A last line without a line break still counts as read.
    bool read = static_cast<bool>(std::getline(in_, *password));
    if (terminal_) {
        CliTerminal::setInputEcho(true);
        // The user's Enter was not echoed, so the line is ended here.
        err_ << "\n";
    }
    // A line typed on Windows, or a file written there, ends in CR LF.
    if (!password->empty() && password->back() == '\r') password->pop_back();
    return read;
}

int CliPassword::run() {
    std::string first, second;
    if (!readOne("New expert password: ", &first) || !readOne("Type it again: ", &second)) {
        err_ << "veltrano-cli: password: the password is asked for twice, "
             << (terminal_ ? "but the input ended" : "one a line, but the input has fewer than two lines") << "\n";
        return kExitPasswordRefused;
    }
    if (first != second) {
        err_ << "veltrano-cli: password: the two passwords differ; nothing printed, try again\n";
        return kExitPasswordRefused;
    }
    if (auto why = UnlockSetting::refusal(first)) {
        err_ << "veltrano-cli: password: " << *why << "\n";
        return kExitPasswordRefused;
    }
    out_ << UnlockSetting::lineFor(first) << "\n";
    if (terminal_)
        err_ << "Put this line into the [Karsholt Systems\\Veltrano] section of the installation's settings\n"
                "(/etc/veltrano/veltrano.ini), in place of the UnlockPassword line there.\n";
    return kExitOk;
}

}  // namespace veltrano::cli
