#pragma once

#include <cstdint>

#include "RequestCompletion.h"

namespace veltrano {

// User message numbers the link posts (WM_USER + n in the window program).
constexpr unsigned WM_COMM_COMPLETE = 0x40A;
constexpr unsigned WM_SET_BUSY = 0x40B;
constexpr unsigned WM_SET_STATUS = 0x40C;
constexpr unsigned WM_SET_LED = 0x40D;
constexpr unsigned WM_MANUAL_COMM_COMPLETE = 0x419;
constexpr unsigned WM_VEXAL_COMPLETE = 0x432;
constexpr unsigned WM_COMM_LOST = 0x463;

// Receives the result of each request. Called on the worker thread: an implementation
// hands the result over to its own thread (the window program queues it) and returns.
class CompletionTarget {
public:
    virtual ~CompletionTarget() = default;
    virtual void postCompletion(unsigned message, int result) = 0;
    // The same, with the ticket of the request it completes and the sensor's answer; a target
    // that routes each completion to whoever made the request overrides it.
    virtual void postRequestCompletion(unsigned message, const RequestCompletion& completion) {
        postCompletion(message, completion.result);
    }
};

}  // namespace veltrano
