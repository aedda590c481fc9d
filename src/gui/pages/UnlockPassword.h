#pragma once

#include <QString>

#include "core/config/UnlockSetting.h"

namespace veltrano {

// The password that unlocks the expert settings. It is kept in the installation's settings
// (value "UnlockPassword" of the product key) as a key derived from the upper-cased password, so
// the settings never hold it in the clear and the comparison ignores letter case:
//   pbkdf2-sha256:ITERATIONS:SALT:KEY   PBKDF2 with HMAC-SHA-256, salt and 32-byte key in hex;
//   sha256:SALT:DIGEST                  one SHA-256 of the salt text and the password, the form
//                                       of older installations, still accepted.
// The derivation is slow on purpose: a copy of the settings file must not give the password
// away to a search of every word.
class UnlockPassword {
public:
    enum class Result { Match, Mismatch, NotConfigured };
    // About a third of a second on a technician's laptop: once per unlock, so the window barely waits.
    static constexpr int kIterations = UnlockSetting::kIterations;
    static Result check(const QString& entered);
    // The settings value for a password with the given salt (hex digits).
    static QString settingFor(const QString& password, const QString& salt, int iterations = kIterations);
    // The same with a fresh random salt.
    static QString settingFor(const QString& password);
};

}  // namespace veltrano
