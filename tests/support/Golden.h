#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::test {

// Golden outputs change only on purpose: with VANTREL_UPDATE_GOLDENS=1 in the environment
// a golden test writes what it produced over its committed file and then fails, so the
// new file is looked at and committed deliberately.
bool updatingGoldens();

// The whole file, or an empty vector when it cannot be read.
std::vector<uint8_t> readGoldenFile(const std::string& path);
// Replaces the file; false when it cannot be written.
bool writeGoldenFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace vantrel::test
