/*
 * Backs the golden-file helpers: an environment switch read as exactly "1", and whole-file binary
 * reads and truncating writes of byte vectors.
 */
#include "tests/support/Golden.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vantrel::test {

bool updatingGoldens() {
    const char* value = std::getenv("VANTREL_UPDATE_GOLDENS");
    // Any other value, "true" and "0" included, leaves tests in checking mode.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::vector<uint8_t> readGoldenFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable path and an empty file both give an empty vector.
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeGoldenFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace vantrel::test
