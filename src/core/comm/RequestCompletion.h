#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace veltrano {

// The number a request operation returns, which its completion carries back (never 0).
using RequestTicket = uint64_t;

// What the worker hands back for one request: its result and whatever the sensor answered.
// The answer travels with the completion, so a party never reads a reply that a later request
// has already replaced.
struct RequestCompletion {
    static RequestCompletion of(RequestTicket ticket, int result) {
        RequestCompletion completion;
        completion.ticket = ticket;
        completion.result = result;
        return completion;
    }

    RequestTicket ticket = 0;
    int result = 0;
    // A field read's reply without its CR, empty unless the read succeeded.
    std::string reply;
    // What a raw exchange collected.
    std::vector<uint8_t> rawBytes;
    // A position sample: the position in mm, the word as it came, and when it arrived.
    double position = 0.0;
    uint32_t positionWord = 0;
    std::chrono::steady_clock::time_point positionTime{};
};

}  // namespace veltrano
