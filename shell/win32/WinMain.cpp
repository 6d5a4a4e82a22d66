// The Windows production: Win32 window, WGL and waveOut, then the shared start-up and
// main loop. The exit code is 0 unless start-up failed.
#include <windows.h>

#include "platform/win32/Win32Platform.h"
#include "shell/Production.h"

// Laptops with two GPUs run the production on the discrete one.
extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 1;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    static vantrel::Win32Platform platform(GetModuleHandleA(nullptr));
    static vantrel::Production production;
    platform.exitProcess(vantrel::runProduction(platform, production, vantrel::ProductionPictureSize));
}
