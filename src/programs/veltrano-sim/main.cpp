// veltrano-sim: a simulated sensor on a pseudo-terminal, for trying the program by hand.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/platform/TimeScale.h"
#include "core/sim/PtyDeviceServer.h"
#include "core/sim/SimulatedSensor.h"
#include "core/sim/SimulatedVexalDisplay.h"
#include "core/text/ProgramVersion.h"

namespace {

// Written by the signal handler and polled by the loop in main(). A volatile sig_atomic_t is a
// type the language lets a handler write.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

const char* kUsage =
    "Usage: veltrano-sim [--type 0|1|2 | --vexal NODE] [--wire-time] [--fault NAME] [--link PATH]\n"
    "                    [--report-stored]\n"
    "\n"
    "Serves a simulated sensor on a pseudo-terminal and prints the device path to open,\n"
    "for example with: veltrano-cli --port /dev/pts/N read V D\n"
    "A pseudo-terminal has no RTS line, so the sensor is always powered and the wake-up\n"
    "frame puts it into set-up mode at any time.\n"
    "\n"
    "  --type N       sensor type 0, 1 or 2 (default 2)\n"
    "  --vexal NODE   serve a Vexal position display of that node (19200 baud) instead\n"
    "  --wire-time    bytes take 10 bit times at the link speed\n"
    "  --fault NAME   silent, garbage, drop-byte, extra-byte, slow, vanish, forget-write\n"
    "                 (a store keeps every field but the last one written), ignore-writes\n"
    "                 (writes are answered but change nothing), or\n"
    "                 unplug-after-frames:N: the cable comes out after N set-up frames;\n"
    "                 it then prints \"cable out\" and the fields the sensor stored, and ends\n"
    "  --link PATH    also make PATH a symbolic link to the device\n"
    "  --report-stored  print the sensor's stored fields at the start and whenever a store\n"
    "                 command changes them: \"stored A=00000002 D=000819 ...\"\n"
    "  --version      show the program's version\n"
    "Ends on Ctrl-C or SIGTERM.\n";

// NAME, or unplug-after-frames:N.
bool parseFault(const std::string& text, veltrano::SimFault* fault, int* count) {
    const std::string counted = "unplug-after-frames:";
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    if (text.rfind(counted, 0) == 0) {
        std::string digits = text.substr(counted.size());
        // Digits alone rule out signs and spaces, and four of them at most keep the number within
        // 9999, well inside what atoi() can return.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
        *count = std::atoi(digits.c_str());
        *fault = veltrano::SimFault::UnplugAfterFrames;
        // "unplug-after-frames:12" gives 12, while a count of 0 is refused. The outputs are
        // already written by then, but the caller ends the program on a refusal.
        return *count > 0;
    }
    auto named = veltrano::simFaultByName(text);
    // The bare name is refused because this fault needs its count. Other faults leave *count as it
    // was.
    if (!named || *named == veltrano::SimFault::UnplugAfterFrames) return false;
    *fault = *named;
    return true;
}

// What the sensor will come up with at its next power-up: "stored A=00000002 D=000819 ...".
void printStoredFields(const std::map<char, std::string>& stored) {
    std::cout << "stored";
    for (const auto& [field, value] : stored) std::cout << ' ' << field << '=' << value;
    // std::endl flushes, so a program reading through a pipe gets the line at once.
    std::cout << std::endl;
}

}  // namespace

// Reads the options, serves one device from PtyDeviceServer and polls every 50 ms for a reason to
// end. The exit status is 0 after a normal end, 1 when the pseudo-terminal or the link cannot be
// made, and 2 for a bad argument.
int main(int argc, char** argv) {
    using namespace veltrano;
    TimeScale::loadFromEnvironment();
    SimulatedSensor::Options options;
    options.alwaysPowered = true;
    std::string link;
    int vexalNode = 0;
    SimFault fault = SimFault::None;
    int faultCount = -1;
    bool reportStored = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        // An option whose value is missing or out of range fails its whole condition and falls
        // through to the last branch. So "--type 3", or "--type" as the last word, is reported as
        // a bad argument.
        if (arg == "--type" && hasValue && std::strlen(argv[i + 1]) == 1 && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '2') {
            options.type = argv[++i][0] - '0';
        } else if (arg == "--vexal" && hasValue && std::atoi(argv[i + 1]) >= 1 && std::atoi(argv[i + 1]) <= 9) {
            vexalNode = std::atoi(argv[++i]);
        } else if (arg == "--wire-time") {
            options.wireTime = true;
        } else if (arg == "--fault" && hasValue && parseFault(argv[i + 1], &fault, &faultCount)) {
            // parseFault() has already filled in the fault and its count within the condition;
            // only its value is left to skip.
            ++i;
        } else if (arg == "--report-stored") {
            reportStored = true;
        } else if (arg == "--link" && hasValue) {
            link = argv[++i];
        } else if (arg == "--version") {
            std::cout << "veltrano-sim " << ProgramVersion::text() << "\n";
            return 0;
        } else {
            std::cerr << (arg == "--help" || arg == "-h" ? "" : "veltrano-sim: bad argument: " + arg + "\n") << kUsage;
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    SimulatedSensor sensor(options);
    sensor.setFault(fault, faultCount);
    // Both devices are built whatever the options say. vexalNode is 0 when no display was asked
    // for, and node 1 then merely gives the unused display a number.
    SimulatedVexalDisplay display(vexalNode ? vexalNode : 1);
    // The cast gives both branches the common base type, so the choice yields a reference to one
    // of the existing devices. Both are declared before the server and so outlive it.
    PtyDeviceServer server(vexalNode ? static_cast<SimulatedDevice&>(display) : sensor);
    int error = 0;
    if (!server.start(&error)) {
        std::cerr << "veltrano-sim: cannot open a pseudo-terminal: " << std::strerror(error) << "\n";
        return 1;
    }
    // symlink() fails when the path exists, so an earlier link is removed first. The result of
    // unlink() is ignored because a path that does not exist is the usual case; one that cannot be
    // removed shows up as the symlink() error.
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(server.devicePath().c_str(), link.c_str()) != 0) {
            std::cerr << "veltrano-sim: cannot link " << link << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    // Printed only after the server has started and the link exists, so a script that waits for
    // this line can open either path.
    std::cout << server.devicePath() << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::map<char, std::string> reported;
    // vanished() ends the loop only for the unplug fault; with other faults the program goes on
    // until a signal.
    for (bool first = true; !g_stop && !(fault == SimFault::UnplugAfterFrames && sensor.vanished()); first = false) {
        // The first pass prints even if the stored fields equal the still empty map. After that
        // only a difference from the last printed state counts, so several changes within one 50
        // ms pause give one line.
        if (reportStored && !vexalNode && (first || sensor.storedFields() != reported)) {
            reported = sensor.storedFields();
            printStoredFields(reported);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.stop();
    // Without a signal, the only other way out of the loop is the unplug fault.
    if (!g_stop) {  // the cable came out
        std::cout << "cable out" << std::endl;
        printStoredFields(sensor.storedFields());
    }
    // Left in place, the link would point to a device that ends with this program.
    if (!link.empty()) ::unlink(link.c_str());
    return 0;
}
