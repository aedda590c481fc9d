#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/comm/CommHost.h"
#include "core/comm/CompletionTarget.h"

namespace veltrano::test {

// Records what the link shows and posts, with the English catalogue.
class TestHost : public CommHost {
public:
    std::string catalogueText(int id) override;
    void showMessage(const std::string& text) override;
    void postCommLost() override { ++commLost; }
    std::vector<std::string> messages();

    std::atomic<int> commLost{0};

private:
    std::mutex lock_;
    std::vector<std::string> messages_;
};

// Collects completions as a window would receive them.
class CompletionRecorder : public CompletionTarget {
public:
    void postCompletion(unsigned message, int result) override;
    void postRequestCompletion(unsigned message, const RequestCompletion& completion) override;
    // The next completion's result, or nullopt after `timeout`.
    std::optional<int> next(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // The whole completion the last next() took: the reply, raw bytes or sample it carried.
    const RequestCompletion& taken() const { return taken_; }
    // The tickets the completions carried, in order of arrival.
    std::vector<RequestTicket> tickets();
    size_t count();
    unsigned lastMessage();

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<RequestCompletion> pending_;
    RequestCompletion taken_;
    size_t count_ = 0;
    unsigned lastMessage_ = 0;
    std::vector<RequestTicket> tickets_;
};

// A path in the system's folder for temporary files, unique to this test run, ending in `name`.
std::string temporaryPath(const std::string& name);

// Writes a settings file for the length of a test and points the program at it.
class ScopedSettings {
public:
    explicit ScopedSettings(const std::string& content);
    ~ScopedSettings();
    const std::string& path() const { return path_; }
    static std::string standardBounds();

private:
    std::string path_;
    std::string previous_;
};

}  // namespace veltrano::test
