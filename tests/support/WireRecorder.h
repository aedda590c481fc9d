#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace veltrano {
class CommLog;
}

namespace veltrano::test {

// What a port wrapper sees that the communication log does not show (the RTS line, the line
// speed, wake-up frames, the bytes of a raw exchange), merged with the log's frames in the order
// they happened. Each port event is tagged with the number of log lines there were when it
// happened, so it lands between the same two frames however the threads were scheduled.
class WireRecorder {
public:
    enum class Direction { Transmit, Receive };

    // The log whose frames the events are merged with; before it is attached events count as
    // coming before every line.
    void attachLog(const CommLog* log);
    void portEvent(const std::string& text);
    // A byte of a raw exchange: consecutive bytes of one direction become one line.
    void rawByte(Direction direction, uint8_t byte);
    // Ends a raw exchange's line: whatever the port does next is no part of it.
    void endRaw();
    bool inRaw() const;

    // From now on: what `take` returns starts here.
    void begin();
    // The log's frame lines ("TX: ", "RX: ") since `begin`, with the port events among them.
    std::vector<std::string> take();

private:
    size_t logSize() const;
    void endRawLocked();

    mutable std::mutex lock_;
    const CommLog* log_ = nullptr;
    std::vector<std::pair<size_t, std::string>> events_;  // log size at the event, text
    size_t firstLogLine_ = 0;
    size_t firstEvent_ = 0;
    std::string rawLine_;
    Direction rawDirection_ = Direction::Transmit;
    size_t rawTag_ = 0;
};

}  // namespace veltrano::test
