/*
 * Encodes an RGB image as a PNG byte stream. Every row gets the adaptive filter with the smallest
 * signed-magnitude sum, and the filtered rows are deflated by zlib into one IDAT chunk. The
 * signature is followed by the IHDR, IDAT and IEND chunks, each with a big-endian length and a
 * CRC.
 */
#include "tools/capture/PngFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace vantrel::capture {
namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Writes length, type, data and CRC; the CRC runs over the type and data only, which is why it
// starts at `start` after the length.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left, above and upper-left is nearest to a + b - c, preferring left and then
// above on ties, as PNG requires.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return pb <= pc ? uint8_t(b) : uint8_t(c);
}

// Filter types 0..4 (none, sub, up, average, Paeth) of one row into `out` (without the
// type byte); `above` is null for the first row.
void filterRow(int type, const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* out) {
    constexpr size_t Bpp = 3;
    for (size_t i = 0; i < bytes; ++i) {
        // Bytes left of the first pixel and above the first row count as 0.
        const int a = i >= Bpp ? row[i - Bpp] : 0;
        const int b = above ? above[i] : 0;
        const int c = above && i >= Bpp ? above[i - Bpp] : 0;
        int predicted = 0;
        switch (type) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: break;
        }
        // The difference wraps modulo 256 by the cast, which a decoder undoes by adding the
        // prediction back.
        out[i] = uint8_t(row[i] - predicted);
    }
}

}  // namespace

std::vector<uint8_t> encodePng(const RgbImage& image) {
    const size_t rowBytes = size_t(image.width) * 3;
    // Each row: the filter type that gives the smallest sum of |signed byte|, then the row.
    std::vector<uint8_t> filtered((rowBytes + 1) * image.height);
    std::vector<uint8_t> candidate(rowBytes);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
        uint8_t* out = filtered.data() + y * (rowBytes + 1);
        uint64_t best = UINT64_MAX;
        for (int type = 0; type <= 4; ++type) {
            filterRow(type, row, above, rowBytes, candidate.data());
            uint64_t sum = 0;
            // Bytes are read as signed, so 255 adds 1 and 128 adds 128.
            for (uint8_t v : candidate) sum += v < 128 ? v : 256 - v;
            // Strict comparison keeps the lowest filter type on ties.
            if (sum < best) {
                best = sum;
                out[0] = uint8_t(type);
                std::memcpy(out + 1, candidate.data(), rowBytes);
            }
        }
    }

    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    // Level 6 is fixed, so the same image always compresses to the same bytes.
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 6) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filter, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", packed.data(), packed.size());
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace vantrel::capture
