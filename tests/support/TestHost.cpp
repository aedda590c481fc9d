/*
 * Stands in for the receiving side of the program in tests and gives them temporary files and
 * settings. Posting threads add messages and completions under a mutex, and the test thread reads
 * copies or waits in next() until a completion arrives. ScopedSettings swaps the program-wide
 * settings path and puts the old one back, so its objects must be destroyed in reverse order of
 * creation.
 */
#include "TestHost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/config/RegistryConfig.h"
#include "core/files/StringCatalogue.h"

namespace veltrano::test {

std::string TestHost::catalogueText(int id) { return StringCatalogue::english().text(id).value_or(""); }

void TestHost::showMessage(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    messages_.push_back(text);
}

std::vector<std::string> TestHost::messages() {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_;
}

// Adds nothing to tickets_, so count() can exceed the number of tickets.
void CompletionRecorder::postCompletion(unsigned message, int result) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending_.push_back(RequestCompletion::of(0, result));
        ++count_;
        lastMessage_ = message;
    }
    // Notified after the lock is released, so the woken thread need not wait for this one to let
    // go of it.
    arrived_.notify_all();
}

void CompletionRecorder::postRequestCompletion(unsigned message, const RequestCompletion& completion) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        tickets_.push_back(completion.ticket);
        pending_.push_back(completion);
        ++count_;
        lastMessage_ = message;
    }
    arrived_.notify_all();
}

std::vector<RequestTicket> CompletionRecorder::tickets() {
    std::lock_guard<std::mutex> guard(lock_);
    return tickets_;
}

std::optional<int> CompletionRecorder::next(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate lets a completion queued before the call return at once and sends spurious
    // wake-ups back to waiting. On a timeout taken_ keeps the previous completion.
    if (!arrived_.wait_for(guard, timeout, [this] { return !pending_.empty(); })) return std::nullopt;
    taken_ = std::move(pending_.front());
    pending_.pop_front();
    return taken_.result;
}

size_t CompletionRecorder::count() {
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
}

unsigned CompletionRecorder::lastMessage() {
    std::lock_guard<std::mutex> guard(lock_);
    return lastMessage_;
}

std::string temporaryPath(const std::string& name) {
    // The random number is drawn once per process and the counter separates calls within it: the
    // third call with "-files" ends in "-3-files".
    static const std::string run = std::to_string(std::random_device{}());
    static std::atomic<int> counter{0};
    std::string unique = "veltrano-test-" + run + "-" + std::to_string(++counter) + name;
    return (std::filesystem::temp_directory_path() / unique).string();
}

ScopedSettings::ScopedSettings(const std::string& content) {
    path_ = temporaryPath("-settings.ini");
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the program is pointed at the file.
    std::ofstream(path_) << content;
    previous_ = RegistryConfig::settingsPathOverride();
    RegistryConfig::setSettingsPathOverride(path_);
}

ScopedSettings::~ScopedSettings() {
    RegistryConfig::setSettingsPathOverride(previous_);
    std::remove(path_.c_str());
}

std::string ScopedSettings::standardBounds() {
    return "[Karsholt Systems\\Veltrano\\Firmware Rev Bounds]\n"
           "Type0Low=0x00\nType0High=0x09\nType1Low=0x0A\nType1High=0x0F\nType2Low=0x10\nType2High=0x1F\n";
}

}  // namespace veltrano::test
