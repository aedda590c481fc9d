#pragma once

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>

#include "gui/window/VeltranoApp.h"
#include "gui/support/Prompter.h"
#include "core/ports/SystemPortOpener.h"

namespace veltrano {
class MagnetPositionPage;
}

namespace veltrano::bench {

// Answers every question quietly and prints messages: benchmarks run unattended.
class QuietPrompter : public Prompter {
public:
    void message(QWidget*, const QString& text) override;
    Answer okCancel(QWidget*, const QString&) override { return Ok; }
    Answer abortRetryIgnore(QWidget*, const QString&) override { return Abort; }
    Answer retryCancel(QWidget*, const QString&) override { return Cancel; }
    Answer yesNo(QWidget*, const QString&) override { return Yes; }
    std::optional<int> choosePort(QWidget*, int) override { return std::nullopt; }
    std::optional<QString> chooseFile(QWidget*, FileAction, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

// The window program on a simulated type-2 sensor that takes real wire time, connected and
// showing its information page, with settings and a profile of its own.
class BenchWindow {
public:
    // `extraSettings`: lines added to the installation's main settings section.
    explicit BenchWindow(const std::string& extraSettings = {});
    ~BenchWindow();
    bool start();
    VeltranoApp& app() { return *app_; }
    MainFrame* frame() { return app_->mainFrame(); }
    SimulatedSensor* sensor() { return opener_->simulatedSensor(1); }
    QString workPath(const QString& name) const { return work_.filePath(name); }

private:
    QTemporaryDir work_;
    QuietPrompter prompter_;
    SystemPortOpener* opener_ = nullptr;
    std::unique_ptr<VeltranoApp> app_;
};

// Makes a benchmark process fit to measure: offscreen windows, and a 1 ns timer slack so the
// simulated wire's sleeps do not show as the program's own cost (threads made later inherit it).
void prepareProcess();
bool runUntil(const std::function<bool()>& done, int timeoutMs);
// Shows the magnet position page and waits until it streams; nullptr (said on stderr) when it does not.
MagnetPositionPage* startStreaming(BenchWindow& window);
double cpuSeconds();
long statusKb(const char* key);
double msSince(std::chrono::steady_clock::time_point start);

}  // namespace veltrano::bench
