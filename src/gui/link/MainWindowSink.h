#pragma once

namespace veltrano {

class StatusText;

// What the main window does with the messages that pages and the link post to it.
class MainWindowSink {
public:
    virtual ~MainWindowSink() = default;
    virtual void onSetBusy(int on) = 0;
    virtual void onSetStatus(const StatusText& text) = 0;
    virtual void onSetLed(int state) = 0;
    virtual void onCommLost() = 0;
    virtual void onEstablishComm() = 0;
};

}  // namespace veltrano
