#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
// exchange, and the communication log. The worker alone touches the port: it opens it, sets it
// up, switches RTS and the speed, purges and closes it, each at the request of the thread that
// drives the link (the window's or the command line's). A request is stored and its event
// signalled; the worker serves it and posts the completion, which carries the result and the
// sensor's answer, to the completion target. A request not yet taken by the worker is replaced
// by the next of its kind, failing at once; one taken can be cancelled, and its completion
// still comes, so nothing is ever sent for two requests at once.
class SensorComm {
public:
    enum Request {
        kConnect = 0,
        kReadField,
        kWriteField,
        kWakeUp,
        kRawExchange,
        kPositionSample,
        kPortOperation,
        kQuit,
        kRequestCount
    };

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

    // --- the link (the driving thread). Opening starts the worker, which opens and sets up the
    // port; closing ends the worker, which closes it. Speed and RTS are switched by the worker
    // between requests: the caller holds the link with no request out, so it waits only for a
    // keep-alive frame at most.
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
    // Ends a request that has not completed in time: one still waiting fails at once, the one
    // the worker serves stops at its next step or blocked call. Its completion (0) still comes,
    // after which the worker is free: a requester waits for it before the next request.
    void cancelRequest(RequestTicket ticket);

    // --- the link's state, valid once a connect's completion has arrived ---
    int getSensorType() const { return sensorType_; }
    std::string getVersion() const;
    int getPortNumber() const { return portNumber_; }
    int getCommError() const { return commError_; }
    int getBitCount() const { return bitCount_; }
    double getPositionScale() const { return positionScale_; }
    CommLog* getLog() { return &log_; }
    bool isOpen() const { return portOpen_; }
    bool keepAliveRunning() const { return keepAlive_.running(); }

private:
    // worker side
    void workerLoop();
    struct PendingRequest;
    PendingRequest take(int request);
    RequestCompletion serve(int request, const PendingRequest& taken);
    void beginServing(RequestTicket ticket);
    bool endServing(RequestTicket ticket);
    bool interrupted() const { return stopping_ || cancelling_; }
    void postCompletion(RequestCompletion completion);
    void postCompletion(int result, RequestTicket ticket);
    void runPortOperation();
    void watchForHangUp();
    bool pause(long milliseconds);
    int connectSensor();
    int readField(uint8_t fieldId, std::string* reply);
    int writeField(uint8_t fieldId, const std::string& data);
    bool sendFrame(const uint8_t* bytes, size_t length, bool purge);
    bool deliverFrame(const uint8_t* bytes, size_t length);
    bool portStillThere(const char* after);
    std::vector<uint8_t> receiveFrame(size_t maxCount);
    void logFrame(bool transmit, const uint8_t* bytes, size_t length);
    int rawExchange(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* collected);
    int readPosition(RequestCompletion* sample);
    void reportLinkFailure(const char* operation, int error);
    bool switchRts(int release);
    void logRtsFailure(int release, int error);

    // driving side
    std::string catalogueMessage(const CatalogueMessage& message, const std::string& separator = "\n") const;
    int failOpen(const CatalogueMessage& message);
    bool openAndSetUp(int portNumber, int* openError, std::optional<CatalogueMessage>* setUpFailure);
    void askForLowLatency(const std::string& device);
    // Runs `operation` on the worker between requests and returns its result; EBADF when no
    // worker runs.
    int onWorker(std::function<int()> operation, int withoutWorker);
    bool startWorker(int* error);
    void stopWorker();
    RequestTicket issue(int request, PendingRequest carried);
    void failUnserved();

    PortOpener& opener_;
    CommHost& host_;
    std::unique_ptr<SerialPort> port_;  // the worker's alone
    std::atomic<bool> portOpen_{false};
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

    // Tickets: the last one handed out (driving thread), the one closePort cut off in the middle.
    RequestTicket lastTicket_ = 0;
    std::atomic<RequestTicket> cutOffTicket_{0};
    std::mutex pendingLock_;
    std::array<PendingRequest, kRequestCount> pending_{};

    // The request the worker serves, and whether it is being cancelled. The lock keeps a cancel
    // from reaching the port after its request has ended, where it would cut off the next one,
    // and from reaching a port the worker is opening or closing.
    std::mutex servingLock_;
    RequestTicket serving_ = 0;
    std::atomic<bool> cancelling_{false};

    // A port operation handed to the worker, and its result.
    std::mutex operationLock_;
    std::condition_variable operationDone_;
    std::function<int()> operation_;
    int operationResult_ = 0;
    bool operationFinished_ = false;

    int portNumber_ = 1;
    std::atomic<int> sensorType_{0};
    std::atomic<int> bitCount_{0};
    std::atomic<double> positionScale_{0.0};
    mutable std::mutex versionLock_;
    std::string version_;
    std::atomic<int> commError_{0};
    std::atomic<bool> connectCycledPower_{false};
    CommLog log_;
};

}  // namespace veltrano
