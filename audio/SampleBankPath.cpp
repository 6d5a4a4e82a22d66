#include "audio/SampleBankPath.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// The installed data folder relative to the installed executables' folder, from the
// build's install directories (audio/CMakeLists.txt), so no install prefix is baked in.
#if !defined(_WIN32) && !defined(VANTREL_DATA_FOLDER_FROM_BIN)
#error "VANTREL_DATA_FOLDER_FROM_BIN (such as \"../share/vantrel\") comes from audio/CMakeLists.txt"
#endif

namespace vantrel {

std::vector<std::string> sampleBankCandidates(const std::string& executable, const std::string& dataFolderFromBin) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    return {(folder / SampleBankFileName).lexically_normal().string(),
            (folder / dataFolderFromBin / SampleBankFileName).lexically_normal().string()};
}

std::string firstExistingSampleBank(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        // A file that cannot be opened (permissions) is passed over like a missing one.
        if (std::FILE* file = std::fopen(candidate.c_str(), "rb")) {
            std::fclose(file);
            return candidate;
        }
    }
    return candidates.empty() ? std::string(SampleBankFileName) : candidates.front();
}

std::string sampleBankPath() {
#if defined(_WIN32)
    return "C:\\Windows\\System32\\Drivers\\gm.dls";
#else
    // The running executable's path; a relative "gm.dls" when it cannot be found.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return SampleBankFileName;
    return firstExistingSampleBank(sampleBankCandidates(exe.string(), VANTREL_DATA_FOLDER_FROM_BIN));
#endif
}

}  // namespace vantrel
