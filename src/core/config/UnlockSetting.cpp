/*
 * Turns an expert password into its settings line by PBKDF2 over a keyed hash built on Sha256. The
 * one-argument lineFor draws a salt and passes it in hex to the full form, which asks
 * derivedKeyHex for the key and joins the pieces with colons. The refusal check stands apart:
 * lineFor does not call it, so callers ask it first.
 */
#include "UnlockSetting.h"

#include <cctype>
#include <random>

#include "Sha256.h"

namespace veltrano {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string toHex(const uint8_t* bytes, size_t size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Takes two digits at a time: "0a1f" gives the bytes 0x0A and 0x1F. An odd last digit is dropped,
// and std::stoi throws on a pair that does not begin as a hex number.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// HMAC-SHA-256 with the key's inner and outer pads hashed once, as every round of PBKDF2 uses the same key.
class KeyedHash {
public:
    explicit KeyedHash(const std::string& key) {
        // HMAC needs a key of exactly one block: a longer key is replaced by its 32-byte digest,
        // then either kind is filled up with zeros to 64 bytes.
        std::string block = key.size() > Sha256::kBlockBytes ? std::string() : key;
        if (key.size() > Sha256::kBlockBytes) {
            Sha256::Digest digest = Sha256::of(key);
            block.assign(digest.begin(), digest.end());
        }
        block.resize(Sha256::kBlockBytes, '\0');
        std::string innerPad = block, outerPad = block;
        for (size_t i = 0; i < block.size(); ++i) {
            innerPad[i] = static_cast<char>(block[i] ^ 0x36);
            outerPad[i] = static_cast<char>(block[i] ^ 0x5c);
        }
        inner_.add(innerPad);
        outer_.add(outerPad);
    }
    Sha256::Digest of(const uint8_t* data, size_t size) const {
        // Works on copies, so the stored states stay just behind their pads and one object serves
        // every round.
        Sha256 inner = inner_;
        inner.add(data, size);
        Sha256::Digest innerDigest = inner.finish();
        Sha256 outer = outer_;
        outer.add(innerDigest.data(), innerDigest.size());
        return outer.finish();
    }

private:
    Sha256 inner_;
    Sha256 outer_;
};

}  // namespace

std::string UnlockSetting::derivedKeyHex(const std::string& password, const std::string& saltHex, int iterations) {
    KeyedHash hash(upperCase(password));
    // One block of output (32 bytes) is the whole key: the salt followed by the block number 1.
    std::string first = fromHex(saltHex) + std::string("\0\0\0\1", 4);
    Sha256::Digest u = hash.of(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    Sha256::Digest key = u;
    // Starts at 1 because the hash of the salt block above is already the first round; an
    // iteration count of 1 therefore skips the loop.
    for (int round = 1; round < iterations; ++round) {
        u = hash.of(u.data(), u.size());
        // The key is the XOR of all rounds' results, while u alone feeds the next round.
        for (size_t i = 0; i < key.size(); ++i) key[i] ^= u[i];
    }
    return toHex(key.data(), key.size());
}

std::string UnlockSetting::lineFor(const std::string& password, const std::string& saltHex, int iterations) {
    return "UnlockPassword=pbkdf2-sha256:" + std::to_string(iterations) + ":" + saltHex + ":" +
           derivedKeyHex(password, saltHex, iterations);
}

std::string UnlockSetting::lineFor(const std::string& password) {
    std::random_device source;  // the system's own randomness
    uint8_t salt[kSaltBytes];
    // Each draw gives more than a byte; only its low eight bits are kept.
    for (uint8_t& byte : salt) byte = static_cast<uint8_t>(source());
    return lineFor(password, toHex(salt, sizeof salt));
}

std::optional<std::string> UnlockSetting::refusal(const std::string& password) {
    if (password.empty()) return "the password is empty";
    for (unsigned char c : password)
        if (c < 0x20 || c > 0x7E) return "the password may hold only printable ASCII characters (letters, digits, signs)";
    return std::nullopt;
}

}  // namespace veltrano
