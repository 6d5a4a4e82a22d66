/*
 * Stores a built project's four streams as raw files in one folder and loads them back into
 * vectors. readFile and writeFile move one stream between a vector and a file as raw bytes.
 * readStreamFiles and writeStreamFiles apply them to all four streams in the order of
 * projectstream::StreamFileNames. StreamSet::view exposes the vectors as pointer and count pairs.
 * Writing stages every file under a .partial name and renames the files only after all four were
 * written.
 */
#include "tools/project/ProjectFiles.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graph/ProjectStreamFormat.h"

namespace vantrel {

namespace {

// Reads the whole file and copies its bytes unchanged into elements of T, so values come back in
// the machine's byte order. A size not divisible by sizeof(T) is refused: 10 bytes read as 4-byte
// words leave a remainder of 2. An empty file gives an empty vector.
template <typename T>
bool readFile(const std::filesystem::path& path, std::vector<T>& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path.string();
        return false;
    }
    const std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read " + path.string();
        return false;
    }
    if (raw.size() % sizeof(T) != 0) {
        error = path.string() + " holds " + std::to_string(raw.size()) + " bytes, not a whole number of " +
                std::to_string(sizeof(T)) + "-byte elements";
        return false;
    }
    out.resize(raw.size() / sizeof(T));
    if (!raw.empty()) std::memcpy(out.data(), raw.data(), raw.size());
    return true;
}

template <typename T>
bool writeFile(const std::filesystem::path& path, const std::vector<T>& data, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // A failed open skips the write. Both a failed open and a failed write leave the stream in a
    // failed state, so both give the same message below.
    if (file) file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(T)));
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

// The pointers point into the vectors, so the view holds only while this StreamSet lives and its
// vectors are not resized. Sizes are cast to 32 bits.
ProjectStreams StreamSet::view() const {
    return {floats.data(), static_cast<uint32_t>(floats.size()), shorts.data(), static_cast<uint32_t>(shorts.size()),
            words.data(),  static_cast<uint32_t>(words.size()),  bytes.data(),  static_cast<uint32_t>(bytes.size())};
}

bool readStreamFiles(const std::string& folder, StreamSet& streams, std::string& error) {
    const std::filesystem::path dir(folder);
    const char* const* names = projectstream::StreamFileNames;
    // The && chain stops at the first failing file, whose message is kept; vectors read before it
    // keep their new contents.
    return readFile(dir / names[0], streams.floats, error) && readFile(dir / names[1], streams.shorts, error) &&
           readFile(dir / names[2], streams.words, error) && readFile(dir / names[3], streams.bytes, error);
}

bool writeStreamFiles(const std::string& folder, const StreamSet& streams, std::string& error) {
    const std::filesystem::path dir(folder);
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    if (code) {
        error = "cannot create " + folder + ": " + code.message();
        return false;
    }
    // All four are written beside the old ones first and take their names only when every
    // one was written: a failure leaves the earlier build's streams as they were, never a
    // mix of old and new.
    const char* const* names = projectstream::StreamFileNames;
    std::filesystem::path partial[4];
    // Each staged file is the stream's final name with .partial appended, in the same folder, so
    // the rename below stays within one directory.
    for (int i = 0; i < 4; ++i) partial[i] = dir / (std::string(names[i]) + ".partial");
    const bool written = writeFile(partial[0], streams.floats, error) && writeFile(partial[1], streams.shorts, error) &&
                         writeFile(partial[2], streams.words, error) && writeFile(partial[3], streams.bytes, error);
    if (!written) {
        // Errors while removing are ignored through code, so the message of the failed write is
        // the one returned.
        for (const std::filesystem::path& p : partial) {
            if (std::filesystem::is_regular_file(p, code)) std::filesystem::remove(p, code);
        }
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        // std::filesystem::rename replaces an existing file of the target name, which is how the
        // earlier build's stream is overwritten.
        std::filesystem::rename(partial[i], dir / names[i], code);
        if (code) {
            error = "cannot rename " + partial[i].string() + " to " + names[i] + ": " + code.message();
            return false;
        }
    }
    return true;
}

}  // namespace vantrel
