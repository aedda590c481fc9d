/*
 * Runs the same steps on several ports in parallel and merges the outcomes. The constructor builds
 * a session for each port, writing through streams of its own whose buffers share one output lock.
 * The run first refuses ports that share a device or an output file, then starts a thread for each
 * session, joins them all and prints a summary or a single JSON document. A stop is passed on to
 * the sessions, and the run still waits for them to end.
 */
#include "CliPortRun.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <thread>

#include "CliDocument.h"
#include "ExitCode.h"
#include "core/files/StringCatalogue.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

namespace {
std::string catalogue(int id, const std::vector<FormatArg>& args = {}) {
    return TextFormat::format(StringCatalogue::english().text(id).value_or(""), args);
}
}  // namespace

CliPortRun::CliPortRun(const CliOptions& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err), files_(std::make_shared<CliFileNames>()) {
    for (const auto& port : options_.ports) {
        // The streams point at the buffers and the session is given the streams, so the order of
        // the members in Port matters: they are destroyed in reverse, the session first and the
        // buffers last. The Port lives on the heap, so its address stays the same while the vector
        // grows.
        auto entry = std::make_unique<Port>();
        entry->name = CliOptionParser::portName(port);
        // JSON lines name their port themselves; a prefix would make them unreadable.
        std::string outPrefix = options_.json ? std::string() : entry->name + ": ";
        entry->outBuffer = std::make_unique<CliLinePrefixBuffer>(out_, outputLock_, outPrefix);
        entry->errBuffer = std::make_unique<CliLinePrefixBuffer>(err_, outputLock_, entry->name + ": ");
        entry->out = std::make_unique<std::ostream>(entry->outBuffer.get());
        entry->err = std::make_unique<std::ostream>(entry->errBuffer.get());
        entry->session =
            std::make_unique<CliSession>(CliOptionParser::forPort(options_, port), *entry->out, *entry->err);
        entry->session->shareFileNames(files_);
        // With JSON the session's document is picked up by printDocument after the threads have
        // ended.
        if (options_.json) entry->session->keepDocument();
        // Both vectors grow in the same pass, so one index means the same port in each; the
        // threads rely on that.
        results_.push_back(Result{entry->name, kExitOk});
        ports_.push_back(std::move(entry));
    }
}

CliPortRun::~CliPortRun() = default;

int CliPortRun::run() {
    if (auto problem = sharedDeviceProblem()) return refuse(*problem);
    if (auto problem = sharedFileProblem()) return refuse(*problem);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ports_.size(); ++i)
        threads.emplace_back([this, i] {
            // The index is captured by value because the loop moves on while the thread runs. Each
            // thread writes only its own element of results_, which no longer changes size, so
            // this needs no lock.
            Port& port = *ports_[i];
            results_[i].status = port.session->run();
            // The buffers are finished only after the session's run has returned, so that its last
            // output comes before the end.
            port.outBuffer->finish();
            port.errBuffer->finish();
        });
    // The statuses are complete only after the joins. A thread still joinable when the vector is
    // destroyed would end the program.
    for (auto& thread : threads) thread.join();
    if (options_.json) printDocument();
    else printSummary();
    return worst(results_);
}

// Called before any thread exists, so it writes to the streams without the output lock. With JSON,
// standard output still gets one whole document.
int CliPortRun::refuse(const std::string& problem) {
    err_ << "veltrano-cli: " << problem << "\n";
    if (options_.json) {
        JsonValue document = CliDocument::begin();
        CliDocument::end(document, kExitUsage, problem);
        out_ << document.dump() << "\n" << std::flush;
    }
    return kExitUsage;
}

// Each port's own document under "ports"; the run's status is the worst, its error each failing
// port's, named.
void CliPortRun::printDocument() const {
    JsonValue document = CliDocument::begin();
    JsonValue& ports = document["ports"] = JsonValue::array();
    std::string errors;
    for (const auto& port : ports_) {
        const JsonValue& own = ports.append(port->session->document());
        // Ports whose document has an error are joined into one text: if COM3 and COM5 fail, it
        // reads "COM3: ...; COM5: ...".
        if (const JsonValue* error = own.find("error"))
            errors += (errors.empty() ? "" : "; ") + port->name + ": " + error->asText();
    }
    CliDocument::end(document, worst(results_), errors);
    out_ << document.dump() << "\n" << std::flush;
}

void CliPortRun::stop(int signal) {
    for (const auto& port : ports_) port->session->stop(signal);
}

std::string CliPortRun::endingAtOnce(int signal) const {
    std::string text;
    for (const auto& port : ports_) text += port->name + ": " + port->session->endingAtOnce(signal);
    return text;
}

// Two names of one device (COM33 and /dev/ttyUSB0 on Linux): its two links would take turns
// at the port, each failing as the other holds it.
std::optional<std::string> CliPortRun::sharedDeviceProblem() const {
    std::map<std::string, std::string> owners;
    for (const auto& port : ports_) {
        std::string device = port->session->device();
        // A session that names no device cannot be compared, so it is left out.
        if (device.empty()) continue;
        // emplace leaves an existing entry alone, so for the second port of a device owner is the
        // first port's entry and added is false. If COM33 stands for /dev/ttyUSB0 and that path is
        // also given, the message names both.
        auto [owner, added] = owners.emplace(device, port->name);
        if (!added)
            return owner->second + " and " + port->name + " are the same device (" + device +
                   "): two links cannot share it";
    }
    return std::nullopt;
}

// A file every port would write under the same name (its name tells no port from another) is
// refused before any port starts. Names with the factory code are known only as each port
// reaches them; the ports' sessions keep those apart as they go.
std::optional<std::string> CliPortRun::sharedFileProblem() const {
    std::vector<std::string> written{options_.logFile, options_.monitorCsv};
    for (const auto& step : options_.steps)
        if (step.kind == CliStep::Kind::Backup)
            written.insert(written.end(), step.arguments.begin(), step.arguments.end());
    for (const auto& pattern : written) {
        // An empty entry is an option that was not given.
        if (pattern.empty() || CliFileNames::mentions(pattern, "factory")) continue;
        // The map starts afresh for each pattern, so it finds two ports that meet on one name.
        // With run.log on COM3 and COM4, COM4 is the one reported and COM3 the owner.
        std::map<std::string, std::string> owners;
        for (const auto& port : ports_) {
            auto [owner, added] = owners.emplace(files_->resolve(pattern, port->name, std::nullopt), port->name);
            if (!added) return port->name + ": " + catalogue(612, {owner->first, owner->second});
        }
    }
    return std::nullopt;
}

void CliPortRun::printSummary() const {
    long long done =
        std::count_if(results_.begin(), results_.end(), [](const Result& r) { return r.status == kExitOk; });
    out_ << catalogue(610, {done, static_cast<long long>(results_.size())}) << "\n";
    // The longest name sets the first column: with COM3 and COM12 the width is 5 and COM3 is
    // padded by one space. The format's star takes an int, hence the cast.
    size_t width = 0;
    for (const auto& result : results_) width = std::max(width, result.port.size());
    for (const auto& result : results_)
        out_ << TextFormat::printf("%-*s  %3d  %s\n", static_cast<int>(width), result.port.c_str(), result.status,
                                   meaning(result.status).c_str());
    out_ << std::flush;
}

std::string CliPortRun::meaning(int status) {
    static const std::map<int, int> kMeanings = {
        {kExitOk, 613},         {kExitUsage, 614},       {kExitPort, 615},
        {kExitSilent, 616},     {kExitUnknownType, 617}, {kExitReadFailed, 618},
        {kExitLinkFailed, 619}, {kExitFile, 620},        {kExitBadRestoreFile, 621},
        {kExitDiffers, 622},    {kExitNotHeld, 623},
    };
    // Signals are split off before the table is searched: status 130 is reported as signal 2. A
    // status that is in neither range nor table gets an empty meaning.
    if (status > kExitSignalBase) return catalogue(624, {static_cast<long long>(status - kExitSignalBase)});
    auto found = kMeanings.find(status);
    return found == kMeanings.end() ? std::string() : catalogue(found->second);
}

// Relies on the exit codes being numbered by severity, so a new code's number decides which
// failure wins. Ports that end with 0 and 130 give 130, and an empty list gives kExitOk.
int CliPortRun::worst(const std::vector<Result>& results) {
    int status = kExitOk;
    for (const auto& result : results) status = std::max(status, result.status);
    return status;
}

}  // namespace veltrano::cli
