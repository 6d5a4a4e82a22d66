// The Linux production: SDL2 window and sound, then the shared start-up and main loop.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/sdl/SdlPlatform.h"
#include "shell/Production.h"
#include "tools/capture/Preview.h"

namespace {

// SDL falls back to drivers that draw nowhere when there is no display; the production
// would then play unseen, and without a sound device it would never end.
bool hasDisplay() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// The preview goes beside the executable: build/preview in a build folder.
std::string previewFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return "vantrel-preview";
    return (exe.parent_path() / "preview").string();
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
        return vantrel::capture::renderPreview(previewFolder(), "vantrel");
    }
    static vantrel::SdlPlatform platform;
    static vantrel::Production production;
    vantrel::runProduction(platform, production, vantrel::ProductionPictureSizes);
    platform.exitProcess();
}
