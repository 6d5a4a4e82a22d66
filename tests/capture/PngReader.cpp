/*
 * A small PNG decoder for tests. It walks the chunks after the signature, checks each CRC, reads
 * the size and format from IHDR, joins all IDAT data and stops at IEND. It then inflates the data
 * with zlib and undoes each row's filter to get packed RGB. readFileBytes loads a whole file into
 * memory.
 */
#include "tests/capture/PngReader.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vantrel::capture::test {
namespace {

uint32_t bigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Picks whichever of left, above and upper-left is closest to a + b − c, preferring left and then
// above on ties, as PNG's Paeth filter defines.
int paethPredictor(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

}  // namespace

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the stream fails at once and the result is empty.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool decodePng(const std::vector<uint8_t>& file, RgbImage& image, std::string& error) {
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || !std::equal(Signature, Signature + 8, file.begin())) {
        error = "no PNG signature";
        return false;
    }
    std::vector<uint8_t> packed;
    size_t at = 8;
    bool sawHeader = false, sawEnd = false;
    // A chunk is 12 bytes of length, type and CRC plus its data. A truncated chunk ends the loop,
    // and if IHDR or IEND was not seen by then, the check below reports it.
    while (at + 12 <= file.size() && !sawEnd) {
        const uint32_t length = bigEndian(&file[at]);
        if (at + 12 + length > file.size()) break;
        const std::string type(file.begin() + long(at) + 4, file.begin() + long(at) + 8);
        const uint8_t* data = &file[at + 8];
        // The CRC covers the 4 type bytes and the data, but not the length field.
        if (crc32(0, &file[at + 4], length + 4) != bigEndian(data + length)) {
            error = "bad CRC in " + type;
            return false;
        }
        if (type == "IHDR") {
            image.width = int32_t(bigEndian(data));
            image.height = int32_t(bigEndian(data + 4));
            // These are the bit depth, colour type and interlace fields of the PNG header; only
            // 8-bit truecolour without interlacing is decoded.
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) {
                error = "not 8-bit RGB without interlacing";
                return false;
            }
            sawHeader = true;
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks, so their data is joined
            // before inflating.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            sawEnd = true;
        }
        at += 12 + length;
    }
    if (!sawHeader || !sawEnd) {
        error = "missing IHDR or IEND";
        return false;
    }
    const size_t rowBytes = size_t(image.width) * 3;
    // Each row has one filter-type byte followed by width × 3 bytes; at 64×28 that is 193 × 28 =
    // 5404 bytes, and inflating must produce exactly that many.
    std::vector<uint8_t> raw((rowBytes + 1) * image.height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, packed.data(), packed.size()) != Z_OK || rawSize != raw.size()) {
        error = "image data does not inflate to the picture size";
        return false;
    }
    image.pixels.assign(rowBytes * image.height, 0);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t type = raw[y * (rowBytes + 1)];
        const uint8_t* in = &raw[y * (rowBytes + 1) + 1];
        uint8_t* out = &image.pixels[y * rowBytes];
        // Points at the previous row, which is already unfiltered. It is null on the first row, so
        // b and c read as 0 there.
        const uint8_t* above = y > 0 ? out - rowBytes : nullptr;
        for (size_t i = 0; i < rowBytes; ++i) {
            // a is the same channel one pixel to the left (3 bytes back), and it is 0 for the
            // first pixel of a row.
            const int a = i >= 3 ? out[i - 3] : 0, b = above ? above[i] : 0, c = above && i >= 3 ? above[i - 3] : 0;
            int predicted = 0;
            switch (type) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paethPredictor(a, b, c); break;
                default: error = "unknown filter type"; return false;
            }
            // The byte cast makes the addition wrap modulo 256, as PNG filtering requires.
            out[i] = uint8_t(in[i] + predicted);
        }
    }
    return true;
}

}  // namespace vantrel::capture::test
