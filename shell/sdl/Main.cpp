// The Linux production: SDL2 window and sound, then the shared start-up and main loop.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlPlatform.h"
#include "shell/Production.h"

extern char** environ;

namespace {

// SDL falls back to drivers that draw nowhere when there is no display; the production
// would then play unseen, and without a sound device it would never end.
bool hasDisplay() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

std::filesystem::path executableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return ".";
    return exe.parent_path();
}

// Beside the executable in a build folder (build/preview); an installed vantrel's folder
// (/usr/bin) is not the user's, so there the preview goes to the user's cache folder.
std::filesystem::path previewFolder() {
    const std::filesystem::path beside = executableFolder();
    if (access(beside.c_str(), W_OK) == 0) return beside / "preview";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') return std::filesystem::path(cache) / "vantrel" / "preview";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".cache" / "vantrel" / "preview";
    return std::filesystem::temp_directory_path() / "vantrel-preview";
}

// The preview is rendered by vantrel-capture, which is built beside vantrel (the product
// itself carries no capture code). Returns its exit code.
int renderPreview() {
    const std::string tool = (executableFolder() / "vantrel-capture").string();
    std::error_code error;
    const std::filesystem::path folderPath = previewFolder();
    std::filesystem::create_directories(folderPath.parent_path(), error);
    const std::string folder = folderPath.string();
    char* arguments[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("--preview"),
                         const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, arguments, environ) != 0) {
        std::fprintf(stderr, "vantrel: cannot run %s to render the preview\n", tool.c_str());
        return 1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

}  // namespace

int main(int, char**) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "vantrel: no display to open the full-screen window on (SDL video: %s).\n"
                     "To watch it live inside a virtual X server:\n"
                     "    SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1920x1080x24' ./build/vantrel\n"
                     "Rendering it offline instead.\n",
                     SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : SDL_GetError());
        SDL_Quit();
        return renderPreview();
    }
    static vantrel::SdlPlatform platform;
    static vantrel::Production production;
    platform.exitProcess(vantrel::runProduction(platform, production, vantrel::ProductionPictureSize));
}
