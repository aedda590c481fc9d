#include <clocale>
#include <cstring>
#include <mutex>
#include <string>

#include "CNumberFormat.h"

namespace veltrano {

// The Windows C library keeps one locale for the whole process, not one a thread: the C form
// is switched on for as long as an object lives, by one object at a time across the threads,
// and the locale found is put back afterwards.
namespace {
std::recursive_mutex& switchLock() {
    static std::recursive_mutex lock;
    return lock;
}
}  // namespace

CNumberFormat::CNumberFormat() : previous_(nullptr) {
    switchLock().lock();
    if (std::strcmp(std::localeconv()->decimal_point, ".") == 0) return;
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = new std::string(current ? current : "C");
    std::setlocale(LC_NUMERIC, "C");
}

CNumberFormat::~CNumberFormat() {
    if (auto* previous = static_cast<std::string*>(previous_)) {
        std::setlocale(LC_NUMERIC, previous->c_str());
        delete previous;
    }
    switchLock().unlock();
}

}  // namespace veltrano
