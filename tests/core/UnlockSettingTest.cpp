#include <gtest/gtest.h>

#include "core/config/Sha256.h"
#include "core/config/UnlockSetting.h"

namespace veltrano {
namespace {

std::string hexOf(const Sha256::Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) (text += digits[byte >> 4]) += digits[byte & 0x0F];
    return text;
}

// Published test vectors, among them messages whose padding spills into a second block.
TEST(UnlockSetting, Sha256MatchesPublishedDigests) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexOf(Sha256::of(c.message)), c.digest) << c.message.size() << " bytes";
}

// Keys from another PBKDF2-HMAC-SHA-256 implementation, and the demo settings' line, which the
// window program's Unlock accepts for DEMO: the line printed must be one Unlock understands.
TEST(UnlockSetting, DerivesTheKeysUnlockChecks) {
    struct Case {
        std::string password, saltHex;
        int iterations;
        const char* key;
    } cases[] = {
        {"PASSWORD", "73616c74", 1, "0076bedbbecb1083cb458866169a1a6ec3435219fdb8639e347e9cdfb1ce0dbf"},
        {"password", "73616c74", 2, "f06014af58c31e92223d3a5f54b36323e08861486510dd439b7ade11dd4974e9"},  // in capitals
        {"PASSWORD", "73616c74", 4096, "54565f6bf8c5c0850e2d0a44d361f1342efdc6166484b13e34e18c0fe4ce25cb"},
        {std::string(100, 'X'), "73616c74", 2, "c4c6cf729c4b9aac54d4e34bb78b1366156b716c3ae200a34dbc74a29e5cd861"},  // longer than a block
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnlockSetting::derivedKeyHex(c.password, c.saltHex, c.iterations), c.key) << c.password;
    EXPECT_EQ(UnlockSetting::lineFor("demo", "e2b0535b17ada08463aa2d4ed3bf7aed"),
              "UnlockPassword=pbkdf2-sha256:200000:e2b0535b17ada08463aa2d4ed3bf7aed:"
              "6219613144206127e736e4ef34086935a3ac181b8a2758363a35f894615e5b4d");
}

TEST(UnlockSetting, EachLineHasAFreshSalt) {
    std::string first = UnlockSetting::lineFor("secret"), second = UnlockSetting::lineFor("secret");
    EXPECT_NE(first, second);
    // "UnlockPassword=pbkdf2-sha256:200000:" + 32 hex digits of salt + ":" + 64 of key
    ASSERT_EQ(first.size(), std::string("UnlockPassword=pbkdf2-sha256:200000:").size() + 32 + 1 + 64) << first;
    std::string salt = first.substr(36, 32);
    EXPECT_EQ(first, UnlockSetting::lineFor("secret", salt));
}

TEST(UnlockSetting, RefusesWhatUnlockCouldNotMatch) {
    EXPECT_TRUE(UnlockSetting::refusal(""));
    EXPECT_TRUE(UnlockSetting::refusal("gr\xc3\xbcn"));  // "grün": Unlock's capitals of ü are not ASCII's
    EXPECT_TRUE(UnlockSetting::refusal("tab\there"));
    EXPECT_FALSE(UnlockSetting::refusal("Expert 2026!"));
}

}  // namespace
}  // namespace veltrano
