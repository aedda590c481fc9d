/*
 * Turns the words of the command line into a checked CliOptions or one error text, and holds the
 * help text. parse walks the words once: takeOption and its helpers move the shared index past the
 * values they use, a command word opens a step, and other words become that step's arguments.
 * checkStep judges a step when the next command or the end of the line closes it. Checks that need
 * the whole line, such as ports given twice or options that depend on each other, follow the walk.
 * The first failure ends the parse with its message in *error, which is written without a null
 * test.
 */
#include "CliOptions.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "CliFileNames.h"
#include "core/fields/OutputSettingNames.h"
#include "core/text/ByteText.h"
#include "core/text/NumberText.h"

namespace veltrano::cli {

namespace {

// Used in both directions: parse looks a word up by name, commandName searches by kind. A word
// listed here cannot be a plain argument, since parse starts a new step on it.
const std::map<std::string, CliStep::Kind> kCommands = {
    {"ports", CliStep::Kind::Ports}, {"connect", CliStep::Kind::Connect}, {"read", CliStep::Kind::Read},
    {"write", CliStep::Kind::Write}, {"store", CliStep::Kind::Store},     {"raw", CliStep::Kind::Raw},
    {"info", CliStep::Kind::Info},   {"monitor", CliStep::Kind::Monitor}, {"backup", CliStep::Kind::Backup},
    {"restore", CliStep::Kind::Restore}, {"get", CliStep::Kind::Get},        {"set", CliStep::Kind::Set},
    {"compare", CliStep::Kind::Compare}, {"apply", CliStep::Kind::Apply}, {"report", CliStep::Kind::Report},
};

bool isCommand(const std::string& word) { return kCommands.count(word) != 0; }

// Reads the word after args[i] as the option's value and leaves i on it, so that the loop in parse
// steps past both. With --log a.log and i = 0, the value is a.log and i ends as 1. The word is
// taken as it stands, even when it begins with a dash or is a command's name. At the last word
// neither i nor *value changes.
bool takeValue(const std::vector<std::string>& args, size_t& i, std::string* value, std::string* error) {
    if (i + 1 >= args.size()) {
        *error = args[i] + " needs a value";
        return false;
    }
    *value = args[++i];
    return true;
}

}  // namespace

// Lower case is refused, not converted: "A" passes and "a" does not.
bool CliOptionParser::isFieldId(const std::string& text) {
    return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
}

// Walks the table for the first entry of this kind. A kind without an entry gives an empty string.
std::string CliOptionParser::commandName(CliStep::Kind kind) {
    for (const auto& [name, command] : kCommands)
        if (command == kind) return name;
    return std::string();
}

// Checks length and characters only; whether the data suits the field is not tested, and an empty
// text passes.
bool CliOptionParser::isWriteData(const std::string& text) {
    if (text.size() > 8) return false;
    // Printable ASCII, space to tilde. A byte of 0x80 or more is refused whether char is signed or
    // not: as a negative value it is below 0x20, as a positive one above 0x7E.
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Handles the option at args[i]; one with a value also moves i onto that value. Options hold for
// the whole run, not for the step they stand beside. A repeated --log or --settings keeps the last
// value, while --port and --ports add to the list.
bool CliOptionParser::takeOption(const std::vector<std::string>& args, size_t& i, CliOptions& options,
                                 std::string* error) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") options.help = true;
    else if (arg == "--version") options.version = true;
    else if (arg == "--log-times") options.logTimes = true;
    else if (arg == "--no-connect") options.connect = false;
    else if (arg == "--no-verify") options.verify = false;
    else if (arg == "--json") options.json = true;
    else if (arg == "--port") {
        std::string port;
        if (!takeValue(args, i, &port, error)) return false;
        // Kept as typed. Duplicates are looked for in checkPorts, when the ports of --port and
        // --ports have all been collected.
        options.ports.push_back(port);
    }
    else if (arg == "--ports") return takePorts(args, i, options, error);
    else if (arg == "--settings") return takeValue(args, i, &options.settingsFile, error);
    else if (arg == "--log") return takeValue(args, i, &options.logFile, error);
    else if (arg == "--sim-fault") return takeSimFault(args, i, options, error);
    else if (arg == "--type") return takeType(args, i, options, error);
    else if (arg == "--csv") return takeValue(args, i, &options.monitorCsv, error);
    else if (arg == "--duration") return takeDuration(args, i, options, error);
    else {
        *error = "unknown option: " + arg;
        return false;
    }
    return true;
}

// The common form of a port name, used for comparing and as the key of portFaults: 3, 003, com3
// and COM3 all give COM3. Device paths and names such as sim:1 come back unchanged.
std::string CliOptionParser::portName(const std::string& port) {
    std::string number = port;
    if (number.size() > 3 && (number.compare(0, 3, "COM") == 0 || number.compare(0, 3, "com") == 0)) number = number.substr(3);
    // The digits and their count are tested before stoi, so the conversion can neither throw nor
    // overflow. Going through a number also drops leading zeros. A longer one such as COM1234
    // fails the test and is returned as typed.
    if (!number.empty() && number.size() <= 3 && number.find_first_not_of("0123456789") == std::string::npos)
        return "COM" + std::to_string(std::stoi(number));
    return port;
}

// The options as the run of one port sees them: port and ports name just that port, and its own
// fault, if it has one, replaces the general simFault. The port keeps its typed form; only the
// lookup uses portName, because takeSimFault stored the keys that way.
CliOptions CliOptionParser::forPort(const CliOptions& options, const std::string& port) {
    CliOptions one = options;
    one.port = port;
    one.ports = {port};
    auto fault = options.portFaults.find(portName(port));
    if (fault != options.portFaults.end()) one.simFault = fault->second;
    // The port's fault is in simFault by now, so the map is not carried along.
    one.portFaults.clear();
    return one;
}

// A COM number, or a range of them (33-40), or several of either separated by commas.
bool CliOptionParser::takePorts(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error) {
    std::string text;
    if (!takeValue(args, i, &text, error)) return false;
    // Gives 0 for anything that is not a COM number, which is free as a marker because the range
    // starts at 1. Empty text, more than three digits and any other character all end there, and
    // stoi sees only short strings of digits.
    auto number = [](const std::string& digits) {
        bool valid = !digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos;
        int value = valid ? std::stoi(digits) : 0;
        return value >= 1 && value <= 255 ? value : 0;
    };
    // The <= allows a round on an empty part at the end, so an empty list or a trailing comma is
    // refused instead of ignored. In "33,35,40-42" the parts start at 0, 3 and 6; then start is
    // 12, past the size of 11, and the loop ends.
    for (size_t start = 0; start <= text.size();) {
        size_t comma = std::min(text.find(',', start), text.size());
        std::string part = text.substr(start, comma - start);
        size_t dash = part.find('-');
        int first = number(part.substr(0, dash));
        // A single number is a range of one. "40-" gives last = 0 and "40-38" gives 38, both below
        // first, so the one test that follows refuses them. With a second dash, as in "33-35-37",
        // the rest "35-37" is no number and gives 0 too.
        int last = dash == std::string::npos ? first : number(part.substr(dash + 1));
        if (first == 0 || last < first) {
            *error = "--ports takes COM numbers from 1 to 255 and ranges of them, for example 33-40 or 33,35,40-42, not \"" + text + "\"";
            return false;
        }
        // 33-35 adds 33, 34 and 35 as plain digits. Parts before a refused one have been added
        // already; parse then gives up the options as a whole.
        for (int port = first; port <= last; ++port) options.ports.push_back(std::to_string(port));
        start = comma + 1;
    }
    return true;
}

// FAULT for the run's simulated sensor (each of them, with several ports), or PORT=FAULT for one.
bool CliOptionParser::takeSimFault(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error) {
    std::string text;
    if (!takeValue(args, i, &text, error)) return false;
    // Split at the first '=': sim:1=silent gives the port sim:1 and the fault silent, while
    // unplug-after-frames:3 has none and goes to simFault whole.
    size_t equals = text.find('=');
    if (equals == std::string::npos) options.simFault = text;
    else options.portFaults[portName(text.substr(0, equals))] = text.substr(equals + 1);
    return true;
}

// Runs after the walk because --port and --sim-fault may come in either order. On success ports
// holds at least one entry and no two with the same common name.
bool CliOptionParser::checkPorts(CliOptions& options, std::string* error) {
    // From the common form to the spelling given first, so that the message can quote both. For
    // --port 3 --port COM3 both keys are COM3; the second emplace adds nothing and returns the
    // entry holding "3".
    std::map<std::string, std::string> named;
    for (const auto& port : options.ports) {
        auto [given, added] = named.emplace(portName(port), port);
        if (!added) {
            *error = "the port " + portName(port) + " is given twice (as \"" + given->second + "\" and \"" + port +
                     "\"): two links cannot share it";
            return false;
        }
    }
    // Tested before the default port is filled in below, so PORT=FAULT needs its port named by
    // --port or --ports.
    for (const auto& [port, fault] : options.portFaults)
        if (!named.count(port)) {
            *error = "--sim-fault " + port + "=" + fault + " names a port that is not among the ports of the run";
            return false;
        }
    if (options.ports.empty()) options.ports.push_back(options.port);
    // A single port is settled here, so options.port and options.simFault are final for it. With
    // several ports both keep their general values, and forPort makes the copy for one of them.
    // The argument refers into options itself, which works because forPort builds its result
    // before the assignment replaces the list.
    if (options.ports.size() == 1) options = forPort(options, options.ports.front());
    return true;
}

// The files a run reads and writes: their names may hold placeholders, each filled in when its
// command runs.
bool CliOptionParser::checkFileNames(const CliOptions& options, std::string* error) {
    // Names from options and from steps go into one list, so one loop tests them all. For these
    // four kinds every argument is a file name; compare may bring two.
    std::vector<std::string> files{options.logFile, options.monitorCsv};
    for (const auto& step : options.steps)
        if (step.kind == CliStep::Kind::Backup || step.kind == CliStep::Kind::Restore || step.kind == CliStep::Kind::Compare ||
            step.kind == CliStep::Kind::Apply)
            files.insert(files.end(), step.arguments.begin(), step.arguments.end());
    for (const auto& file : files)
        if (auto unknown = CliFileNames::unknownPlaceholder(file)) {
            *error = "unknown placeholder " + *unknown + " in \"" + file + "\": file names may hold {port}, {factory} and {date}";
            return false;
        }
    // {factory} is a known placeholder and passes the loop above, so for the log it has to be
    // refused separately.
    if (CliFileNames::mentions(options.logFile, "factory")) {
        *error = "--log FILE may hold {port} and {date} but not {factory}: the log's file is checked before the sensor "
                 "tells its factory text";
        return false;
    }
    return true;
}

bool CliOptionParser::takeType(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error) {
    std::string type;
    if (!takeValue(args, i, &type, error)) return false;
    // Compared as text, so "01" and "+1" are refused and the subtraction below can give only 0, 1
    // or 2.
    if (type != "0" && type != "1" && type != "2") {
        *error = "--type takes the sensor type 0, 1 or 2, not \"" + type + "\"";
        return false;
    }
    // Zero or more also means that --type was given; parse tests for that.
    options.sensorType = type[0] - '0';
    return true;
}

bool CliOptionParser::takeDuration(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string* error) {
    std::string text;
    if (!takeValue(args, i, &text, error)) return false;
    auto seconds = NumberText::parseDecimal(text);
    // Written as !(x > 0), the test refuses NaN as well. Zero has to be refused because parse
    // takes a duration above 0 as the sign that the option was given. The comma is looked for in
    // the text itself, so 2,5 is refused whatever number was parsed from it.
    if (!seconds || !(*seconds > 0) || *seconds > 1e7 || text.find(',') != std::string::npos) {
        *error = "--duration takes the seconds to sample, for example --duration 60 or 2.5, not \"" + text + "\"";
        return false;
    }
    options.monitorDuration = *seconds;
    return true;
}

// Judges a closed step by its kind and arguments. It sees no options, so rules that tie a command
// to an option are in parse. The command's typed name is needed for the messages that several
// kinds share.
bool CliOptionParser::checkStep(const CliStep& step, const std::string& command, std::string* error) {
    switch (step.kind) {
    case CliStep::Kind::Read:
        if (step.arguments.empty()) {
            *error = "read needs at least one field letter, for example: read D A";
            return false;
        }
        for (const auto& field : step.arguments)
            if (!isFieldId(field)) {
                *error = "not a field letter: \"" + field + "\" (fields are single capital letters)";
                return false;
            }
        return true;
    case CliStep::Kind::Write:
        // The count comes first: the || stops there, so arguments[0] is not read from an empty
        // list.
        if (step.arguments.size() != 2 || !isFieldId(step.arguments[0])) {
            *error = "write needs a field letter and its data, for example: write A 00000005";
            return false;
        }
        if (!isWriteData(step.arguments[1])) {
            *error = "write data must be at most 8 printable characters: \"" + step.arguments[1] + "\"";
            return false;
        }
        return true;
    case CliStep::Kind::Backup:
    case CliStep::Kind::Restore:
        if (step.arguments.size() != 1) {
            *error = command + " needs the file, for example: " + command + " sensor.dat";
            return false;
        }
        return true;
    case CliStep::Kind::Monitor:
        // Both numbers may be left out: all_of is true for an empty list, so monitor alone passes.
        // The order of the tests matters, as stol is reached only with one to six digits and so
        // can neither throw nor overflow. Zero is refused, also as 000.
        if (step.arguments.size() > 2 || !std::all_of(step.arguments.begin(), step.arguments.end(), [](const std::string& a) {
                return !a.empty() && a.size() <= 6 && a.find_first_not_of("0123456789") == std::string::npos && std::stol(a) > 0;
            })) {
            *error = "monitor takes a rate in samples a second (1 to 100) and a number of samples, for example: monitor 3 10";
            return false;
        }
        return true;
    case CliStep::Kind::Compare:
        if (step.arguments.empty() || step.arguments.size() > 2) {
            *error = "compare needs a backup file (compared with the sensor) or two (compared with each other), "
                     "for example: compare sensor.dat";
            return false;
        }
        return true;
    case CliStep::Kind::Apply:
        if (step.arguments.size() != 1) {
            *error = "apply needs the backup file, for example: apply sensor.dat";
            return false;
        }
        return true;
    case CliStep::Kind::Report: {
        // The name is taken by value because it is lowered in place; Sensor.HTML passes. It must
        // be longer than the ending, so ".html" alone is refused.
        auto endsWith = [](std::string name, const std::string& ending) {
            // The lambda takes unsigned char because tolower is undefined for negative values
            // other than EOF, which a signed char could hold for a non-ASCII letter.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
        };
        if (step.arguments.size() != 1 || !(endsWith(step.arguments[0], ".html") || endsWith(step.arguments[0], ".htm"))) {
            *error = "report needs the HTML file to write, ending in .html, for example: report sensor.html "
                     "(the window program also saves reports as PDF)";
            return false;
        }
        return true;
    }
    case CliStep::Kind::Set:
        if (step.arguments.empty()) {
            *error = "set needs at least one NAME=VALUE, for example: set bits=25 resolution=0.005";
            return false;
        }
        // Stops at the first assignment with a problem and passes its text on unchanged.
        for (const auto& assignment : step.arguments)
            if (auto problem = OutputSettingNames::syntaxProblem(assignment)) {
                *error = *problem;
                return false;
            }
        return true;
    case CliStep::Kind::Raw: {
        // Parsed only when there is exactly one argument. "raw 56 41 0D" has three, so nothing is
        // parsed and the count alone refuses it.
        ByteText::Parsed bytes = step.arguments.size() == 1 ? ByteText::parse(step.arguments[0]) : ByteText::Parsed{};
        if (step.arguments.size() != 1 || bytes.bytes.empty()) {
            *error = "raw needs bytes as comma-separated hex, for example: raw 56,41,0D";
            if (bytes.badToken) *error += " (\"" + *bytes.badToken + "\" is no byte)";
            return false;
        }
        return true;
    }
    // Kinds without a case above, such as ports, info, store and get. A new command that takes
    // arguments needs its own case, or it is refused as soon as it is given one.
    default:
        if (!step.arguments.empty()) {
            *error = command + " takes no arguments";
            return false;
        }
        return true;
    }
}

// Options and commands may be mixed: "write A 00000005 store --log setup.log" gives two steps, and
// the log file for the run. An empty result means that *error holds the reason.
std::optional<CliOptions> CliOptionParser::parse(const std::vector<std::string>& args, std::string* error) {
    CliOptions options;
    std::optional<CliStep> step;
    std::string command;
    // Checks the step being collected and appends it. With no step open, as at the first command,
    // it succeeds without doing anything. It leaves step set, so a caller must then replace it or
    // stop collecting; a second call would append it again.
    auto finishStep = [&]() {
        if (!step) return true;
        if (!checkStep(*step, command, error)) return false;
        options.steps.push_back(*step);
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A dash followed only by digits and commas is an argument: -12 and -0,5 go to the step,
        // while -h and --log hold other characters and are options. A dash alone is an argument
        // too.
        if (arg.size() > 1 && arg[0] == '-' && arg.find_first_not_of("0123456789,", 1) != std::string::npos) {
            if (!takeOption(args, i, options, error)) return std::nullopt;
        } else if (isCommand(arg)) {
            // A command's name closes the step before it even where an argument was expected:
            // "backup store" fails as a backup without a file. A file of that name can be given as
            // ./store.
            if (!finishStep()) return std::nullopt;
            step = CliStep{kCommands.at(arg), {}};
            command = arg;
        } else if (step) {
            step->arguments.push_back(arg);
        } else {
            *error = "unknown command: " + arg;
            return std::nullopt;
        }
    }
    // Returns before the last step is closed, so "read --help" succeeds although read has no
    // field. That last step is therefore absent from steps. Errors found during the walk still
    // come first.
    if (options.help || options.version) return options;
    if (!finishStep()) return std::nullopt;
    // Both need the complete line, since a later word may add a port, a fault or a file.
    if (!checkPorts(options, error) || !checkFileNames(options, error)) return std::nullopt;
    if (options.sensorType >= 0 && options.connect) {
        *error = "--type is for --no-connect: otherwise the sensor's version tells its type";
        return std::nullopt;
    }
    bool monitors = std::any_of(options.steps.begin(), options.steps.end(), [](const CliStep& s) { return s.kind == CliStep::Kind::Monitor; });
    // A duration above 0 stands for "given", as takeDuration lets no zero through. One monitor
    // step anywhere in the run is enough.
    if ((!options.monitorCsv.empty() || options.monitorDuration > 0) && !monitors) {
        *error = "--csv and --duration are for monitor";
        return std::nullopt;
    }
    if (options.logTimes && options.logFile.empty()) {
        *error = "--log-times needs --log FILE";
        return std::nullopt;
    }
    // Tested last, so a line with options alone first gets the message about an option that does
    // not fit, if there is one.
    if (options.steps.empty()) {
        *error = "no command given";
        return std::nullopt;
    }
    return options;
}

// Fixed text with nothing filled in. The limits it states, such as 8 characters for write or types
// 0 to 2, repeat those tested above, so a change to a check has to be made here by hand too.
std::string CliOptionParser::usage() {
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // the help text must not contain that pair. Line breaks and spaces are printed as they stand.
    return R"(Usage: veltrano-cli [options] command [arguments] [command [arguments] ...]

Talks to a position sensor over its set-up cable. Every run opens the port, wakes the
sensor (it is switched off and on through the cable's RTS line) and reads its version
and type; then the commands run in the order given, on that one connection.

Commands:
  ports               list the serial ports: COM number, device, description
  connect             wake the sensor and print its version and type (always done first)
  info                print the sensor information table: data format, resolution,
                      length, version, gradient and the other fields, decoded
  read FIELD...       read fields and print each as "FIELD VALUE"; FIELD is a letter, e.g. read D A L
  write FIELD DATA    write a field (DATA: at most 8 characters, as a read returns them)
  store               make the sensor keep what was written (command C, or E for type 1);
                      without it, written values are lost when the sensor is switched off.
                      It counts as done once the command has left the port and the cable
                      was still there when the sensor had kept its values
  monitor [RATE] [N]  switch the sensor to its position stream and print the magnet position
                      in mm RATE times a second (default 3) until Ctrl-C, or N samples; the
                      sensor is then put back into set-up mode with its configuration word.
                      Without a valid sample for 5 s it gives up (status 6), and a run
                      that --duration ends without one valid sample ends with 6. At the end a
                      summary: samples, rate, gaps (missed samples), invalid words, and the
                      position's minimum, maximum, mean and standard deviation (n - 1)
  backup FILE         save every parameter of the sensor to FILE (an existing FILE is replaced
                      only when the backup is complete)
  restore FILE        write every parameter of FILE into the sensor, then command E; the whole
                      file is checked before the first write: it must hold a value of its
                      field's form for every field of the sensor's type. Then proven (below)
  compare FILE        compare the sensor's parameters with a backup file, field by field,
                      decoded; the differing fields are printed (status 10 when any differs)
  compare FILE1 FILE2 compare two backup files, without a sensor
  apply FILE          check FILE as restore does, then write only the fields that differ,
                      store once and prove; nothing is written when nothing differs
  report FILE.html    write a set-up report of the sensor to FILE.html: its identity, every
                      field decoded with its unit and raw text, the SSI word its settings make
                      (clocks, code, direction, resolution per count), date, program version,
                      port, and the last compare or proof of this run; a report still
                      runs after a compare or proof that found a difference (status 10 or
                      11 stays), while any other command after a failure does not
  get                 print the output settings by name, one NAME=VALUE a line
  set NAME=VALUE...   change output settings by name, checked as the window checks them;
                      only the fields that change are written, then stored and proven.
                      bits=24|25 code=binary|gray direction=forward|reverse
                      resolution=0.001|0.002|0.005|0.01|0.02|0.05|0.1 (mm) mode=async|sync
                      skip=0..255 offset=MM (the zero offset; needed with a new direction)
                      type 2 only: extension=none|parity|temperature
                      measurement=position|differential|velocity
  raw BYTES           send bytes given as comma-separated hex (e.g. 56,41,0D) and print the
                      bytes that come back until the sensor falls silent

  password            on its own, without a sensor: asks twice for a new expert password
                      (without echo from a terminal; from a pipe, two lines) and prints the
                      line "UnlockPassword=..." that keeps it in the installation's settings
                      (/etc/veltrano/veltrano.ini), as a salted key derived from it

Options:
  --port PORT         COM number (3 or COM3), device path (/dev/ttyUSB0), or sim[:TYPE]
                      for the built-in simulated sensor of type 0, 1 or 2 (default: 1);
                      given more than once, the commands run on every port at once (below)
  --ports LIST        COM numbers and ranges of them, e.g. 33-40 or 33,35,40-42: more ports,
                      as with --port
  --settings FILE     settings file with the firmware revision bounds and the port map
                      (default: $VELTRANO_SETTINGS, else the installed one)
  --log FILE          save the communication log to FILE when done (also after a failure);
                      without it only the last lines are kept
  --log-times         with --log: each line starts with its date and time and a tab
  --no-connect        skip the wake-up (for raw exchanges with a sensor already awake); the
                      sensor's version is read to learn its type, unless --type gives it.
                      Without a type, info, store, monitor, backup and restore refuse
  --type TYPE         with --no-connect: the sensor's type (0, 1 or 2)
  --csv FILE          monitor: also write each sample to FILE: seconds since the start,
                      position in mm, raw word, flags ("invalid" for a word that was not)
  --duration S        monitor: sample for S seconds (and at most N samples, if given)
  --json              print one JSON document on standard output instead of text: the port,
                      the sensor, each command's results under "commands", the exit
                      "status" and, on failure, the "error"; messages stay on standard
                      error. monitor first prints each sample as a line of its own
  --no-verify         after restore, apply and set, skip the proof: by default the sensor is switched
                      off and on, woken anew and every field read back and compared
  --sim-fault FAULT   make the simulated sensor misbehave: silent, garbage, drop-byte,
                      extra-byte, slow, vanish, unplug-on-store, forget-write (a store
                      keeps every field but the last one written), ignore-writes (writes
                      change nothing), or unplug-after-frames:N
                      (the cable comes out after the sensor took in N more set-up frames);
                      PORT=FAULT for one of several ports (--sim-fault sim:1=silent)
  -h, --help          show this text
  --version           show the program's version

File names: a FILE of backup, restore, compare, apply, --csv and --log may hold {port} (the
port's name, COM33 or sim_2), {factory} (the sensor's factory code, field F, read when the
command starts; not in --log) and {date} (YYYY-MM-DD). What is filled in keeps only letters,
digits, '-', '_' and '.': any other character becomes '_'.

Several ports at once: with more than one port (--port 33 --port 34, --ports 33-40) the
commands run on every port at the same time, each port on a link and a thread of its own,
so a port that fails neither stops nor slows the others. Each line a port prints starts with
its name ("COM33: "); at the end a summary gives each port's status and its meaning. The exit
status is the highest of the ports' statuses (0 only when every port is done; a signal's
128 + N above any failure). A file two ports would both write is refused: before any port
starts when its name is the same for every port (put {port} in it), else (two sensors of one
factory code) for the port that comes to it second, with status 8; so are two names of one
device (COM33 and /dev/ttyUSB0), with status 2. Ctrl-C stops every port; each puts its sensor
back as a single run does.

Examples:
  veltrano-cli ports
  veltrano-cli --port 33 info
  veltrano-cli --port 33 read V D A
  veltrano-cli --port /dev/ttyUSB0 write A 00000005 store --log setup.log
  veltrano-cli --port sim:1 raw 56,41,0D
  veltrano-cli --port sim:2 set bits=25 code=gray resolution=0.01 get
  veltrano-cli --ports 33-40 backup line-{port}-{factory}-{date}.dat

Exit status:
  0 done, 2 bad arguments, 3 port missing, busy or not configurable, 4 sensor did not
  answer, 5 sensor type unknown (check the firmware revision bounds in the settings),
  6 a read failed (or monitor got no valid sample for 5 s), 7 the link failed (port gone,
  or a write or the store command did not go out), 8 a file cannot be read or written,
  9 the restore file was refused (nothing was written to the sensor), 10 compare found a
  field that differs, 11 the sensor does
  not hold what was written (each field named with both values), 12 password: the two
  entries differ, or it is empty or not printable ASCII, 128 + N ended by
  signal N (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP; a command that changed the sensor puts it
  back first; monitor as the last command ends with 0). A second signal ends the program
  at once and says what was left undone. With several ports: the highest port's status.
)";
}

}  // namespace veltrano::cli
