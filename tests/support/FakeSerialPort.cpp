/*
 * Plays a serial port in memory: write records the bytes and queues the scripted answer, and
 * readByte takes its bytes from that queue. Script, faults and records sit in one FakePortState
 * shared by the opener, its ports and the test, so a test can change how an open port behaves.
 * Port methods that note their thread call noteUser before they lock the state, because noteUser
 * takes the same non-recursive mutex and would deadlock under it.
 */
#include "FakeSerialPort.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace veltrano::test {

// Joins the writes into one run of bytes, so the borders between frames are lost. It takes the
// lock itself and must not be called with it held.
std::vector<uint8_t> FakePortState::allWritten() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<uint8_t> bytes;
    for (const auto& write : writes) bytes.insert(bytes.end(), write.begin(), write.end());
    return bytes;
}

size_t FakePortState::rtsCallCount() {
    std::lock_guard<std::mutex> guard(lock);
    return rtsCalls.size();
}

int FakeSerialPort::applyLineSettings(const LineSettings& settings) {
    noteUser();
    std::lock_guard<std::mutex> guard(state_->lock);
    // A refused setting is not recorded: baudRates holds accepted rates only.
    if (state_->lineSettingsError) return state_->lineSettingsError;
    state_->baudRates.push_back(settings.baudRate);
    return 0;
}

int FakeSerialPort::applyTimeouts(const Timeouts&) {
    noteUser();
    return state_->timeoutsError;
}

int FakeSerialPort::setQueueSizes(int, int) {
    noteUser();
    return state_->queueError;
}

// The order of the checks matters: a cancel wins over everything, and a due read error wins over
// queued bytes. With readErrorAfter at 3, three bytes are delivered and the next read fails even
// if more are waiting; at -1 no read fails this way.
ReadResult FakeSerialPort::readByte() {
    noteUser();
    for (;;) {
        {
            std::lock_guard<std::mutex> cancelGuard(cancelLock_);
            if (cancelled_) return ReadResult::cancelled();
        }
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->readErrorAfter >= 0 && state_->bytesRead >= state_->readErrorAfter)
            return ReadResult::failed(state_->readError);
        if (!state_->input.empty()) {
            uint8_t byte = state_->input.front();
            state_->input.pop_front();
            ++state_->bytesRead;
            return ReadResult::ofByte(byte);
        }
        if (!state_->blockReads) return ReadResult::timeout();  // silence, without the wait
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A write that fails is neither recorded nor answered.
WriteResult FakeSerialPort::write(const uint8_t* bytes, size_t length) {
    noteUser();
    std::lock_guard<std::mutex> guard(state_->lock);
    if (state_->writeError) return WriteResult::failed(0, state_->writeError);
    std::vector<uint8_t> written(bytes, bytes + length);
    state_->writes.push_back(written);
    // The answer is queued before write returns, so the next read finds it. respond runs under the
    // state's lock and must not call allWritten or rtsCallCount.
    if (state_->respond)
        for (uint8_t byte : state_->respond(written)) state_->input.push_back(byte);
    // All bytes were recorded and answered; only the reported count shrinks, 5 bytes with
    // shortWriteBy 2 giving 3. shortWriteBy must not exceed the length, or the unsigned difference
    // wraps.
    if (state_->shortWriteBy) return WriteResult{WriteResult::Status::Done, length - state_->shortWriteBy, ETIMEDOUT};
    return WriteResult::done(length);
}

int FakeSerialPort::purge(unsigned flags) {
    noteUser();
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->purges.push_back(flags);
    if (state_->purgeError) return state_->purgeError;
    // A purge of the transmit side alone leaves the input as it is.
    if (flags & (kPurgeRxAbort | kPurgeRxClear))
        state_->input.assign(state_->afterReceivePurge.begin(), state_->afterReceivePurge.end());
    return 0;
}

int FakeSerialPort::setRts(bool asserted) {
    noteUser();
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->rtsCalls.push_back(asserted);
    return state_->rtsError;
}

// Takes only cancelLock_, so it gets through while a blocked read holds the state's lock. Noting
// the thread here would need that lock.
void FakeSerialPort::cancel() {
    std::lock_guard<std::mutex> guard(cancelLock_);
    cancelled_ = true;
}

void FakeSerialPort::resume() {
    noteUser();
    std::lock_guard<std::mutex> guard(cancelLock_);
    cancelled_ = false;
}

int FakeSerialPort::drain() {
    noteUser();
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->drainError;
}

int FakeSerialPort::hangUpError() {
    noteUser();
    std::lock_guard<std::mutex> guard(state_->lock);
    ++state_->hangUpChecks;
    // With hangUpFromCheck at 3, checks 1 and 2 return 0 and the third shows hangUpError; at 0 the
    // first check shows it.
    if (state_->hangUpFromCheck && state_->hangUpChecks < state_->hangUpFromCheck) return 0;
    return state_->hangUpError;
}

void FakeSerialPort::noteUser() {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->usedBy.insert(std::this_thread::get_id());
}

// The number is ignored. Only successful opens are counted, and every port opened shares the same
// input queue.
std::unique_ptr<SerialPort> FakePortOpener::open(int, int* error) {
    std::lock_guard<std::mutex> guard(state->lock);
    state->usedBy.insert(std::this_thread::get_id());
    *error = state->openError;
    if (state->openError) return nullptr;
    ++state->opens;
    return std::make_unique<FakeSerialPort>(state);
}

}  // namespace veltrano::test
