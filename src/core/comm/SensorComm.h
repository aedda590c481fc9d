#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../serial/PortOpener.h"
#include "../serial/SerialPort.h"
#include "../text/CatalogueMessage.h"
#include "../text/TextFormat.h"
#include "AutoResetEventSet.h"
#include "CommHost.h"
#include "CommLog.h"
#include "CompletionTarget.h"
#include "PeriodicTimer.h"

namespace veltrano {

// The one link to the sensor: the serial port, the worker thread that performs every
// exchange, the request and reply fields both threads share, and the communication log.
// The window thread stores a request and signals its event; the worker serves it and posts
// the result to the completion target. A requester may give up a request and make the next one
// while the worker still serves it: each request carries its own field and data, and one not
// yet taken by the worker is replaced by the next of its kind, failing at once.
class SensorComm {
public:
    enum Request { kConnect = 0, kReadField, kWriteField, kWakeUp, kRawExchange, kPositionSample, kQuit, kRequestCount };

    static constexpr int kMaxWriteData = 8;
    static constexpr size_t kRawExchangeByteLimit = 1024;
    static constexpr int kRawExchangeTimeLimitMs = 3000;
    static constexpr int kCloseWaitMs = 1000;
    // How often the idle worker looks whether the port has hung up.
    static constexpr long kHangUpCheckMs = 250;
    // How long the sensor needs after a store command ('C' or 'E' without data) to keep its
    // values. A store's completion comes after this time, so nothing follows it sooner.
    static constexpr long kStoreTimeMs = 500;
    static bool isStoreCommand(uint8_t fieldId, const std::string& data);

    SensorComm(PortOpener& opener, CommHost& host);
    ~SensorComm();
    SensorComm(const SensorComm&) = delete;
    SensorComm& operator=(const SensorComm&) = delete;

    // --- the link (window thread) ---
    int openPort(int portNumber, int reportOpenFailure);
    void closePort();
    void setLinkSpeed(int fast, int bitCount, int resolution);
    void setKeepAlive(int on);
    void setCompletionTarget(CompletionTarget* target, unsigned message);
    // release 1 clears RTS (the sensor starts), anything else sets it (the sensor is off).
    // False when the line could not be switched (a pseudo-terminal has none): logged.
    bool setRts(int release);
    // Whether the last connect switched the sensor off and on through RTS; a sensor powered
    // otherwise kept its working values through it.
    bool connectCycledPower() const { return connectCycledPower_; }
    void setVersion(const std::string& text);
    // A type known without the version (given by the user); 3 for unknown.
    void setSensorType(int type) { sensorType_ = type; }
    int detectSensorType();

    // --- requests: each returns at once; the result arrives as a completion carrying the
    // ticket returned here. A request made while no worker runs, or one that closePort cuts
    // off or drops, completes at once with 0: nobody waits for a completion that never comes.
    RequestTicket requestConnect();
    RequestTicket requestRead(uint8_t fieldId);
    // A write completes with 1 only once its frame has left the port and the port is still
    // there; a store command only after the sensor's store time as well.
    RequestTicket requestWrite(uint8_t fieldId, const std::string& data);
    RequestTicket requestRawExchange(const std::vector<uint8_t>& bytes);
    RequestTicket requestPosition();

    // --- accessors, valid once the completion has arrived ---
    std::string getReply() const { return reply_; }
    void getRawReply(std::vector<uint8_t>& bytes) const { bytes = rawBytes_; }
    int getSensorType() const { return sensorType_; }
    std::string getVersion() const { return version_; }
    double getPosition() const { return position_; }
    // The last valid sample's word as it came, eight hex digits.
    uint32_t getPositionWord() const { return positionWord_; }
    // When the last valid position sample arrived (steady clock), for latency figures.
    std::chrono::steady_clock::time_point getPositionTime() const { return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(positionTime_.load())); }
    int getPortNumber() const { return portNumber_; }
    int getCommError() const { return commError_; }
    int getBitCount() const { return bitCount_; }
    double getPositionScale() const { return positionScale_; }
    CommLog* getLog() { return &log_; }
    bool isOpen() const { return port_ != nullptr; }
    bool keepAliveRunning() const { return keepAlive_.running(); }

private:
    // worker side
    void workerLoop();
    struct PendingRequest;
    PendingRequest take(int request);
    int serve(int request, const PendingRequest& taken);
    void postCompletion(int result, RequestTicket ticket);
    void watchForHangUp();
    bool pause(long milliseconds);
    int connectSensor();
    int readField(uint8_t fieldId);
    int writeField(uint8_t fieldId, const std::string& data);
    bool sendFrame(const uint8_t* bytes, size_t length, bool purge);
    bool deliverFrame(const uint8_t* bytes, size_t length);
    bool portStillThere(const char* after);
    std::vector<uint8_t> receiveFrame(size_t maxCount);
    void logFrame(bool transmit, const uint8_t* bytes, size_t length);
    int rawExchange(const std::vector<uint8_t>& bytes);
    int readPosition();
    void reportLinkFailure(const char* operation, int error);

    // window side
    std::string catalogueMessage(const CatalogueMessage& message, const std::string& separator = "\n") const;
    int failOpen(const CatalogueMessage& message);
    void askForLowLatency(const std::string& device);
    bool startWorker(int* error);
    void stopWorker();
    RequestTicket issue(int request, PendingRequest carried);
    void failUnserved();

    PortOpener& opener_;
    CommHost& host_;
    std::unique_ptr<SerialPort> port_;
    std::thread worker_;
    AutoResetEventSet events_{kRequestCount};
    PeriodicTimer keepAlive_;

    std::mutex targetLock_;
    CompletionTarget* target_ = nullptr;
    unsigned completionMessage_ = 0;

    std::mutex endLock_;
    std::condition_variable workerEnded_;
    bool workerRunning_ = false;
    std::atomic<bool> stopping_{false};

    // A request signalled but not yet taken by the worker, with what it carries.
    struct PendingRequest {
        RequestTicket ticket = 0;
        uint8_t fieldId = 0;
        std::string data;
        std::vector<uint8_t> bytes;
    };

    // Tickets: the last one handed out (window thread), the one closePort cut off in the middle.
    RequestTicket lastTicket_ = 0;
    std::atomic<RequestTicket> cutOffTicket_{0};
    std::mutex pendingLock_;
    std::array<PendingRequest, kRequestCount> pending_{};

    // Reply fields: written by the worker before the completion that hands them to the window
    // thread.
    std::vector<uint8_t> rawBytes_;
    int portNumber_ = 1;
    std::atomic<int> sensorType_{0};
    std::atomic<int> bitCount_{0};
    std::atomic<double> positionScale_{0.0};
    std::string reply_;
    std::string version_;
    std::atomic<double> position_{0.0};
    std::atomic<uint32_t> positionWord_{0};
    std::atomic<std::chrono::steady_clock::duration::rep> positionTime_{0};
    std::atomic<int> commError_{0};
    std::atomic<bool> connectCycledPower_{false};
    CommLog log_;
};

}  // namespace veltrano
