#pragma once

#include <QString>

namespace veltrano {

// The password that unlocks the expert settings. It is kept in the installation's settings
// (value "UnlockPassword" of the product key) as "sha256:<salt>:<hex digest>" of the salt
// followed by the upper-cased password, so the settings never hold it in the clear and the
// comparison ignores letter case.
class UnlockPassword {
public:
    enum class Result { Match, Mismatch, NotConfigured };
    static Result check(const QString& entered);
    // The settings line for a password, with the given salt (hex digits).
    static QString settingFor(const QString& password, const QString& salt);
};

}  // namespace veltrano
