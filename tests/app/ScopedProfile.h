#pragma once

#include <QString>
#include <QTemporaryDir>

namespace veltrano::test {

// A user profile of its own for the length of a test, so that what one test chooses (the
// language, the last port) reaches neither the user's real profile nor the next test. The
// profile lives where QSettings keeps it: files below a folder on Linux, the registry on
// Windows, where a key of the test's own stands in for HKEY_CURRENT_USER.
class ScopedProfile {
public:
    ScopedProfile();
    ~ScopedProfile();
    ScopedProfile(const ScopedProfile&) = delete;
    ScopedProfile& operator=(const ScopedProfile&) = delete;

private:
#ifdef _WIN32
    QString keyPath_;  // below the real HKEY_CURRENT_USER
#else
    QTemporaryDir dir_;
#endif
};

}  // namespace veltrano::test
