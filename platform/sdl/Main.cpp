// The Linux production: SDL2 window and sound, then the shared start-up and main loop.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/SdlPlatform.h"
#include "shell/Production.h"

namespace {

// SDL falls back to drivers that draw nowhere when there is no display; the production
// would then play unseen, and without a sound device it would never end.
bool hasDisplay() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

int main(int, char**) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "vantrel: no display to open the full-screen window on (SDL video: %s).\n"
                     "Vantrel is a full-screen production and needs a screen. On a machine without one, run it\n"
                     "inside a virtual X server:\n"
                     "    xvfb-run -a -s '-screen 0 1920x1080x24' ./build/vantrel\n"
                     "(it plays its 140 s there, unseen). An offline capture to video is not available yet.\n",
                     SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : SDL_GetError());
        SDL_Quit();
        return 0;
    }
    static vantrel::SdlPlatform platform;
    static vantrel::Production production;
    vantrel::runProduction(platform, production, vantrel::ProductionPictureSizes);
    platform.exitProcess();
}
