/*
 * Collects the four project streams for loader tests one call at a time. Floats are kept as their
 * raw 32-bit patterns, integers are cast down to each stream's width, and text goes into the byte
 * stream followed by a zero. streams() returns pointers into the vectors together with their
 * sizes, so call it after the last append: a later append may reallocate a vector and leave those
 * pointers stale.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "graph/ProjectLoader.h"

namespace vantrel::testing {

// The four project streams written by hand, element by element.
struct StreamFixture {
    std::vector<uint32_t> floats;
    std::vector<uint16_t> shorts;
    std::vector<uint32_t> words;
    std::vector<uint8_t> bytes;

    void f(std::initializer_list<float> values) {
        for (float v : values) {
            uint32_t bits;
            // Copies the bits rather than converting the value, so -0.0f is stored as 0x80000000
            // and not as the number 0.
            std::memcpy(&bits, &v, 4);
            floats.push_back(bits);
        }
    }
    void fBits(uint32_t bits) { floats.push_back(bits); }
    void s(std::initializer_list<int> values) {
        for (int v : values) shorts.push_back(static_cast<uint16_t>(v));
    }
    void w(std::initializer_list<int64_t> values) {
        for (int64_t v : values) words.push_back(static_cast<uint32_t>(v));
    }
    void b(std::initializer_list<int> values) {
        for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    }
    void text(const std::string& t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
    }

    ProjectStreams streams() const {
        return {floats.data(), static_cast<uint32_t>(floats.size()), shorts.data(), static_cast<uint32_t>(shorts.size()),
                words.data(),  static_cast<uint32_t>(words.size()),  bytes.data(),  static_cast<uint32_t>(bytes.size())};
    }
};

}  // namespace vantrel::testing
