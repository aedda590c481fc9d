#include "ScopedProfile.h"

#include <QSettings>

#ifdef _WIN32
#include <QCoreApplication>
#include <atomic>
#include <stdexcept>
#include <string>
#include <windows.h>
#endif

namespace veltrano::test {

#ifdef _WIN32

namespace {

const wchar_t* wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }

QString uniqueKeyPath() {
    static std::atomic<int> next{0};
    return QStringLiteral("Software\\Veltrano tests\\%1-%2").arg(QCoreApplication::applicationPid()).arg(next++);
}

}  // namespace

// QSettings::setPath() does not move the registry, so the process's HKEY_CURRENT_USER is
// pointed at a scratch key instead; every QSettings of the program and the tests follows it.
ScopedProfile::ScopedProfile() : keyPath_(uniqueKeyPath()) {
    HKEY scratch = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, wide(keyPath_), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &scratch, nullptr);
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot create the test profile key: " + std::to_string(status));
    status = RegOverridePredefKey(HKEY_CURRENT_USER, scratch);
    RegCloseKey(scratch);
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot redirect HKEY_CURRENT_USER: " + std::to_string(status));
}

ScopedProfile::~ScopedProfile() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(keyPath_));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Veltrano tests");  // fails, as it should, while another test holds one
}

#else

ScopedProfile::ScopedProfile() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
}

ScopedProfile::~ScopedProfile() = default;

#endif

}  // namespace veltrano::test
