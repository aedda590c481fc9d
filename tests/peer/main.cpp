// veltrano-pty-peer: the far end of a pseudo-terminal for the serial layer's tests. It echoes
// every byte, and on the frame "HANGUP\r" hangs up like a pulled cable: after a pause (so the
// test is blocked in a read by then) it closes its side, having first moved the link to a
// fresh pseudo-terminal for the next test. Usage: veltrano-pty-peer LINK; ends on SIGTERM.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kHangUp[] = "HANGUP\r";
constexpr int kHangUpDelayMs = 300;

volatile std::sig_atomic_t g_stop = 0;

struct Pty {
    int master = -1;
    int slaveKeeper = -1;  // keeps the pty alive and raw while the test has it closed
};

bool openPty(Pty* pty, std::string* slavePath) {
    pty->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty->master < 0 || ::grantpt(pty->master) != 0 || ::unlockpt(pty->master) != 0) return false;
    const char* name = ::ptsname(pty->master);
    if (!name) return false;
    *slavePath = name;
    pty->slaveKeeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty->slaveKeeper < 0) return false;
    termios tio{};
    ::tcgetattr(pty->slaveKeeper, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(pty->slaveKeeper, TCSANOW, &tio);
    return true;
}

void closePty(Pty* pty) {
    ::close(pty->master);
    ::close(pty->slaveKeeper);
    *pty = Pty{};
}

bool relink(const std::string& link, const std::string& target) {
    std::string temporary = link + ".new";
    ::unlink(temporary.c_str());
    return ::symlink(target.c_str(), temporary.c_str()) == 0 && ::rename(temporary.c_str(), link.c_str()) == 0;
}

bool startPty(Pty* pty, const std::string& link) {
    std::string slavePath;
    if (!openPty(pty, &slavePath) || !relink(link, slavePath)) {
        std::fprintf(stderr, "veltrano-pty-peer: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

void echo(int fd, const char* bytes, ssize_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd, bytes, static_cast<size_t>(count));
        if (written < 0 && errno != EINTR && errno != EAGAIN) return;
        if (written > 0) {
            bytes += written;
            count -= written;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: veltrano-pty-peer LINK\n");
        return 2;
    }
    std::string link = argv[1];
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    Pty pty;
    if (!startPty(&pty, link)) return 1;
    std::printf("%s\n", link.c_str());
    std::fflush(stdout);
    std::string tail;
    while (!g_stop) {
        pollfd fd{pty.master, POLLIN, 0};
        if (::poll(&fd, 1, 50) <= 0 || !(fd.revents & POLLIN)) continue;
        char buffer[256];
        ssize_t count = ::read(pty.master, buffer, sizeof buffer);
        if (count <= 0) continue;
        echo(pty.master, buffer, count);
        tail.append(buffer, static_cast<size_t>(count));
        const size_t frameLength = sizeof kHangUp - 1;
        if (tail.size() > frameLength) tail.erase(0, tail.size() - frameLength);
        if (tail == kHangUp) {
            ::usleep(kHangUpDelayMs * 1000);
            Pty old = pty;
            if (!startPty(&pty, link)) return 1;
            closePty(&old);
            tail.clear();
        }
    }
    closePty(&pty);
    ::unlink(link.c_str());
    return 0;
}
