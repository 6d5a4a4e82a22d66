#pragma once
// File reading and writing for the song tool: whole files, and outputs that appear under
// their name only once complete.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::song {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes to a temporary name beside `path` and renames it into place, so a failed or
// interrupted write never leaves a partial file under the final name.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

// The two halves, for outputs checked on disk before they take their name: writes
// `path`.partial (its name in `temp`), then renames it to `path`. Each removes the
// temporary file when it fails.
bool writeTemporaryBeside(const std::string& path, const void* data, size_t size, std::string& temp,
                          std::string& error);
bool renameIntoPlace(const std::string& temp, const std::string& path, std::string& error);

}  // namespace vantrel::song
