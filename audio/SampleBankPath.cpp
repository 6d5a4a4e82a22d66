#include "audio/SampleBankPath.h"

#include <filesystem>
#include <system_error>

namespace vantrel {

std::string sampleBankPath() {
#if defined(_WIN32)
    return "C:\\Windows\\System32\\Drivers\\gm.dls";
#else
    // The running executable's folder; a relative "gm.dls" when it cannot be found.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return "gm.dls";
    return (exe.parent_path() / "gm.dls").string();
#endif
}

}  // namespace vantrel
