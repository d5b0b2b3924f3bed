#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace tessarin {

// A set of X keycodes (0-255) with the bit layout of XQueryKeymap's 32 bytes (keycode k is bit
// k % 8 of byte k / 8), held in four words so that a test is four ANDs.
class KeycodeBits {
  public:
    static constexpr std::size_t kBytes = 32;

    static KeycodeBits fromKeymap(const char (&keymap)[kBytes]) {
        KeycodeBits bits;
        std::memcpy(bits.words_.data(), keymap, kBytes);
        return bits;
    }

    void add(unsigned keycode) {
        if (keycode >= kBytes * 8) return;
        unsigned char bytes[kBytes];
        std::memcpy(bytes, words_.data(), kBytes);
        bytes[keycode / 8] |= static_cast<unsigned char>(1u << (keycode % 8));
        std::memcpy(words_.data(), bytes, kBytes);
    }

    bool intersects(const KeycodeBits& other) const {
        return ((words_[0] & other.words_[0]) | (words_[1] & other.words_[1]) |
                (words_[2] & other.words_[2]) | (words_[3] & other.words_[3])) != 0;
    }

    bool empty() const { return (words_[0] | words_[1] | words_[2] | words_[3]) == 0; }

  private:
    std::array<std::uint64_t, 4> words_{};
};

}  // namespace tessarin
