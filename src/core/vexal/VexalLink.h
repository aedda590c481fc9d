#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../comm/AutoResetEventSet.h"
#include "../comm/CommHost.h"
#include "../comm/CompletionTarget.h"
#include "../serial/PortOpener.h"
#include "../text/CatalogueMessage.h"
#include "../text/TextFormat.h"

namespace veltrano {

// The link to the Vexal position display on its own serial port (19200 8N1): a start-up
// sequence when opened, then on request a read of the text it shows or new SSI settings, each
// answered by a posted completion. Its worker waits on three auto-reset events.
class VexalLink {
public:
    enum Request { kReadDisplay = 0, kSendSettings = 1, kQuit = 2, kRequestCount = 3 };
    static constexpr int kDestroyWaitMs = 5000;

    VexalLink(PortOpener& opener, CommHost& host);
    ~VexalLink();
    VexalLink(const VexalLink&) = delete;
    VexalLink& operator=(const VexalLink&) = delete;

    // 1 when the port is open, the display acknowledged its start-up and the worker runs.
    int openLink();
    void setCompletionTarget(CompletionTarget* target, unsigned message);
    void requestDisplayRead();
    // code 'B' = binary, anything else Gray; data bits; resolution in micrometres.
    void requestSettings(uint8_t code, uint8_t dataBits, uint8_t resolution);
    std::string getDisplayText() const;

    const std::string& portName() const { return portName_; }
    int node() const { return node_; }
    int status() const { return status_; }

    // "$", the node digit, the command, CR.
    static std::vector<uint8_t> frame(int node, const std::string& command);
    static std::string settingsCommand(int step, uint8_t code, uint8_t dataBits, uint8_t resolution);

private:
    int initDisplay();
    int applySettings();
    bool acknowledged(const std::string& command);
    void sendFrame(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> receiveFrame(size_t maximum);
    void workerLoop();
    void readDisplay();
    void post(int result);
    void report(const std::string& text);
    std::string catalogueMessage(const CatalogueMessage& message) const;

    PortOpener& opener_;
    CommHost& host_;
    std::unique_ptr<SerialPort> port_;
    std::thread worker_;
    AutoResetEventSet events_{kRequestCount};
    std::mutex endLock_;
    std::condition_variable ended_;
    bool workerRunning_ = false;
    std::atomic<bool> stopping_{false};
    std::mutex targetLock_;
    CompletionTarget* target_ = nullptr;
    unsigned message_ = 0;
    std::atomic<int> status_{0};
    int node_ = 1;
    std::string portName_;
    mutable std::mutex textLock_;
    std::string displayText_;
    std::atomic<uint8_t> code_{'B'};
    std::atomic<uint8_t> dataBits_{25};
    std::atomic<uint8_t> resolution_{5};
};

}  // namespace veltrano
