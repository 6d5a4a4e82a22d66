#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/ProjectLoader.h"

namespace vantrel {

// A built project held in memory: the four streams, as written to and read from the
// files floats.bin, shorts.bin, words.bin and bytes.bin (raw little-endian) of a folder.
struct StreamSet {
    std::vector<uint32_t> floats;  // bit patterns
    std::vector<uint16_t> shorts;
    std::vector<uint32_t> words;
    std::vector<uint8_t> bytes;

    ProjectStreams view() const;
    bool operator==(const StreamSet&) const = default;
};

// False with a message when a file is missing, unreadable or not a whole number of
// elements.
bool readStreamFiles(const std::string& folder, StreamSet& streams, std::string& error);
// Writes the four files, creating the folder; when one cannot be written none of the
// folder's files changes.
bool writeStreamFiles(const std::string& folder, const StreamSet& streams, std::string& error);

}  // namespace vantrel
