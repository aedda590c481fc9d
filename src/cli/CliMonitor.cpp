#include "CliMonitor.h"

#include <algorithm>
#include <chrono>

#include "ExitCode.h"
#include "core/comm/HexValue.h"
#include "core/fields/FieldCatalogue.h"
#include "core/fields/FieldCodec.h"
#include "core/platform/TimeScale.h"
#include "core/text/TextFormat.h"

namespace veltrano::cli {

int CliMonitor::run(long rate, long samples) {
    int configWord = 0;
    bool wordChanged = false;
    int status = startStream(&configWord, &wordChanged);
    if (status == kExitOk) status = takeSamples(rate, samples);
    // An unread word was never changed; a port that has gone cannot take the word back.
    if (!wordChanged) return status;
    if (requests_.linkLost())
        return handBackHint(kExitLinkFailed, "the port failed while monitoring", configWord);
    int restored = restoreSetUpMode(configWord);
    if (restored == kExitOk) requests_.setAtRisk(std::string());
    return restored != kExitOk ? restored : status;
}

// The same steps as the magnet position page: the word with the continuous-output flag,
// stored, the sensor restarted at 38400 baud.
int CliMonitor::startStream(int* configWord, bool* wordChanged) {
    char store = FieldCatalogue::storeCommand(comm_.getSensorType());
    if (store == 0) return requests_.fail(kExitUnknownType, "a sensor of unknown type has no store command: no position stream");
    auto read = requests_.await(comm_.requestRead('D'));
    if (requests_.stopped()) return kExitOk;
    if (read != 1) return requests_.fail(requests_.linkLost() ? kExitLinkFailed : kExitReadFailed, "reading field D failed");
    // Only a stream start sets the continuous-output flag, so a word read with it is a left-over
    // of one that was never put back: the word to put back is the one without it.
    *configWord = static_cast<int>(hexToValue(comm_.getReply()) & 0xFFFFFF & ~FieldCatalogue::kContinuousOutputFlag);
    // From the first write on, the word is put back whatever happens.
    *wordChanged = true;
    requests_.setAtRisk(handBackText(*configWord));
    using Wait = CliRequests::Wait;
    if (!requests_.succeeded(comm_.requestWrite('D', TextFormat::printf("%06X", *configWord | FieldCatalogue::kContinuousOutputFlag)), Wait::ToTheEnd))
        return requests_.fail(kExitLinkFailed, "writing field D failed");
    requests_.pause(250, Wait::ToTheEnd);
    if (!requests_.succeeded(comm_.requestWrite(static_cast<uint8_t>(store), ""), Wait::ToTheEnd))
        return requests_.fail(kExitLinkFailed, "the store command failed");
    if (!requests_.pause(2000)) return kExitOk;
    read = requests_.await(comm_.requestRead('A'));
    if (requests_.stopped()) return kExitOk;
    if (read != 1) return requests_.fail(requests_.linkLost() ? kExitLinkFailed : kExitReadFailed, "reading field A failed");
    int resolution = static_cast<int>(FieldCodec::atoi(comm_.getReply()));
    comm_.setRts(0);
    comm_.setLinkSpeed(1, *configWord, resolution);
    requests_.pause(2500, Wait::ToTheEnd);
    comm_.setRts(1);
    return kExitOk;
}

int CliMonitor::takeSamples(long rate, long samples) {
    if (requests_.stopped()) return kExitOk;
    auto period = std::chrono::microseconds(1000000 / rate);
    auto giveUp = TimeScale::scaledMs(kGiveUpMs);
    auto lastValid = Clock::now();
    auto next = Clock::now();
    for (long taken = 0; samples < 0 || taken < samples;) {
        auto result = requests_.await(comm_.requestPosition());
        if (requests_.stopped()) return kExitOk;  // a signal is how a monitor without a count ends
        if (requests_.linkLost()) return kExitLinkFailed;
        auto now = Clock::now();
        if (result == 1) {
            out_ << TextFormat::printf("%.3f mm", comm_.getPosition()) << std::endl;
            ++taken;
            lastValid = now;
        } else if (now - lastValid >= giveUp) {
            return requests_.fail(kExitReadFailed, TextFormat::printf("no valid position sample for %ld s: the sensor does not stream "
                                                                      "(a pseudo-terminal or a cable without RTS cannot restart it)",
                                                                      kGiveUpMs / 1000));
        }
        next = nextSampleTime(next, now, period);
        if (!requests_.pauseUntil(next)) return kExitOk;
    }
    return kExitOk;
}

CliMonitor::Clock::time_point CliMonitor::nextSampleTime(Clock::time_point due, Clock::time_point now, Clock::duration period) {
    Clock::time_point next = due + period;
    return next - now < period / 2 ? now + period : next;
}

int CliMonitor::restoreSetUpMode(int configWord) {
    using Wait = CliRequests::Wait;
    comm_.setRts(0);
    comm_.setLinkSpeed(0, 0, 0);
    requests_.pause(1000, Wait::ToTheEnd);
    bool connected = false;
    for (int attempt = 0; attempt < 3 && !connected && !requests_.linkLost(); ++attempt) {
        if (attempt) requests_.pause(500, Wait::ToTheEnd);
        connected = requests_.await(comm_.requestConnect(), Wait::ToTheEnd) == 1;
    }
    char store = FieldCatalogue::storeCommand(comm_.getSensorType());
    if (!connected || !requests_.succeeded(comm_.requestWrite('D', TextFormat::printf("%06X", configWord)), Wait::ToTheEnd) ||
        !requests_.succeeded(comm_.requestWrite(static_cast<uint8_t>(store), ""), Wait::ToTheEnd))
        return handBackHint(kExitLinkFailed, "the sensor could not be returned to set-up mode", configWord);
    requests_.pause(2500, Wait::ToTheEnd);
    return kExitOk;
}

int CliMonitor::handBackHint(int status, const std::string& why, int configWord) {
    return requests_.fail(status, why + ": " + handBackText(configWord));
}

std::string CliMonitor::handBackText(int configWord) {
    return TextFormat::printf("its configuration word may still carry the continuous-output flag, so it streams after "
                              "its next power-up; write D %06X and the store command once it answers again",
                              configWord);
}

}  // namespace veltrano::cli
