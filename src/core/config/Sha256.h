#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrano {

// SHA-256 in the standard library alone, so that the command-line program can derive the
// expert password's key without a framework: fed in pieces, then finished once.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;
    static constexpr size_t kBlockBytes = 64;

    Sha256();
    void add(const uint8_t* data, size_t size);
    void add(const std::string& text) { add(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
    Digest finish();

    static Digest of(const std::string& text);

private:
    void compress(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, kBlockBytes> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace veltrano
