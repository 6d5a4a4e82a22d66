/*
 * Reads whole files into memory and writes outputs through a '.partial' file beside the
 * destination, which is then renamed over it. The final name therefore only ever holds a complete
 * file. writeFileAtomically chains the two write steps, while callers that check the temporary
 * file on disk first call them separately.
 */
#include "tools/song/ToolFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vantrel::song {

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeTemporaryBeside(const std::string& path, const void* data, size_t size, std::string& temp,
                          std::string& error) {
    temp = path + ".partial";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    // fclose is checked too, since buffered data may only fail to reach the file when it is
    // flushed there.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool renameIntoPlace(const std::string& temp, const std::string& path, std::string& error) {
    std::error_code ec;
    // std::filesystem::rename replaces any existing file at path.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    std::string temp;
    return writeTemporaryBeside(path, data, size, temp, error) && renameIntoPlace(temp, path, error);
}

}  // namespace vantrel::song
