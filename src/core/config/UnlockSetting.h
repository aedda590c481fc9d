#pragma once

#include <optional>
#include <string>

namespace veltrano {

// The settings line that holds the expert password: "UnlockPassword=pbkdf2-sha256:ITERATIONS:SALT:KEY",
// a key derived from the password in capitals by PBKDF2 with HMAC-SHA-256 (salt and 32-byte key
// in hex), the form the window program's Unlock checks. The settings never hold the password itself,
// and the many rounds make a copy of the file slow to search for it word by word.
class UnlockSetting {
public:
    static constexpr int kIterations = 200000;
    static constexpr int kSaltBytes = 16;

    // The password's key in hex; the password counts in capitals, so Unlock ignores letter case.
    static std::string derivedKeyHex(const std::string& password, const std::string& saltHex, int iterations);
    // The whole settings line for a password and a salt in hex digits.
    static std::string lineFor(const std::string& password, const std::string& saltHex, int iterations = kIterations);
    // The same with a fresh random salt.
    static std::string lineFor(const std::string& password);
    // Why a password cannot be kept, or nothing: it must not be empty, and only ASCII letters
    // are put in capitals the way Unlock does it for every letter.
    static std::optional<std::string> refusal(const std::string& password);
};

}  // namespace veltrano
