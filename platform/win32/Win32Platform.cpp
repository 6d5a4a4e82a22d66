/*
 * Implements the Platform interface on Win32. openWindow registers the window class, tries a
 * full-screen display mode, creates a popup window and makes a new WGL context current on that
 * window's device context, which swapBuffers later presents. The window procedure turns destroy
 * and key-down messages into the portable respondToWindowMessage call and acts on its answer, and
 * pumpOneMessage feeds it one queued message per call. Threads start through a heap record that
 * the trampoline copies and frees before running the entry. openWindow must succeed before
 * showWindow, swapBuffers or drawableSize, which use the stored window and device context.
 */
#include "platform/win32/Win32Platform.h"

#include "platform/WindowProcedure.h"

namespace vantrel {

namespace {

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Any message other than these two reaches the portable handler as Other, and its answer
    // decides whether DefWindowProcA still runs.
    WindowMessage kind = WindowMessage::Other;
    if (message == WM_DESTROY) kind = WindowMessage::Destroy;
    if (message == WM_KEYDOWN) kind = WindowMessage::KeyDown;
    // For WM_KEYDOWN the wParam is the virtual-key code, narrowed to int for the portable handler.
    switch (respondToWindowMessage(kind, static_cast<int>(wParam))) {
        case WindowResponse::PostQuit: PostQuitMessage(0); return 0;
        case WindowResponse::ExitAtOnce:
            PostQuitMessage(0);
            // ExitProcess does not return, so this case never falls through into Swallow.
            ExitProcess(0);
        case WindowResponse::Swallow: return 0;
        case WindowResponse::Default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// What CreateThread runs: the portable entry and its argument.
struct ThreadStart {
    void (*entry)(void*);
    void* argument;
};

DWORD WINAPI threadTrampoline(LPVOID parameter) {
    // The record is copied to the stack first because the heap block is freed before the entry
    // runs, and the entry may not return for the life of the thread.
    ThreadStart start = *static_cast<ThreadStart*>(parameter);
    HeapFree(GetProcessHeap(), 0, parameter);
    start.entry(start.argument);
    return 0;
}

}  // namespace

bool Win32Platform::openWindow(int32_t width, int32_t height) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);  // 48 bytes on 32-bit Windows
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &windowProcedure;
    windowClass.hInstance = module_;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "Vantrel";
    if (!RegisterClassExA(&windowClass)) return false;

    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);  // 156 bytes
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = 32;
    // CDS_FULLSCREEN makes the mode change temporary, so Windows restores the previous mode when
    // the process ends.
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
        // The display keeps its mode: the window covers it, and the shell letterboxes the
        // picture into whatever size that is.
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
    }

    // The class name must match the one registered above, or window creation fails.
    window_ = CreateWindowExA(0, "Vantrel", "Vantrel", WS_POPUP | WS_VISIBLE | WS_MAXIMIZE, CW_USEDEFAULT,
                              CW_USEDEFAULT, width, height, nullptr, nullptr, module_, nullptr);
    ShowCursor(FALSE);
    if (window_ == nullptr) return false;

    deviceContext_ = GetDC(window_);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof(PIXELFORMATDESCRIPTOR);  // 40 bytes
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cAlphaBits = 8;
    format.cDepthBits = 32;
    format.cStencilBits = 0;
    // ChoosePixelFormat returns the index of the closest supported format, so the buffers may
    // differ from what the descriptor asks for.
    SetPixelFormat(deviceContext_, ChoosePixelFormat(deviceContext_, &format), &format);
    // The context becomes current only on the calling thread, so GL calls and swapBuffers must
    // come from the thread that opened the window.
    wglMakeCurrent(deviceContext_, wglCreateContext(deviceContext_));
    return true;
}

void Win32Platform::showWindow() {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

// wglGetProcAddress works only while a context is current, so this must run after openWindow.
GlProc Win32Platform::procAddress(const char* name) { return reinterpret_cast<GlProc>(wglGetProcAddress(name)); }

void Win32Platform::messageBox(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

PumpResult Win32Platform::pumpOneMessage() {
    MSG message;
    // Returns Empty at once when the queue is empty, without waiting for a message.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return PumpResult::Empty;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    // WM_QUIT is dispatched like any other message and then reported as Quit, so the caller can
    // stop pumping.
    return message.message == WM_QUIT ? PumpResult::Quit : PumpResult::Handled;
}

void Win32Platform::swapBuffers() { SwapBuffers(deviceContext_); }

void Win32Platform::drawableSize(int32_t& width, int32_t& height) {
    RECT client{};
    GetClientRect(window_, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

void Win32Platform::sleep(uint32_t milliseconds) { Sleep(milliseconds); }

PlatformThread* Win32Platform::startThread(void (*entry)(void*), void* argument) {
    auto* start = static_cast<ThreadStart*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadStart)));
    start->entry = entry;
    start->argument = argument;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &threadTrampoline, start, 0, &id);
    // The thread handle is passed back as an opaque pointer that joinThread casts back; it is null
    // if CreateThread failed.
    return reinterpret_cast<PlatformThread*>(thread);
}

bool Win32Platform::joinThread(PlatformThread* thread, uint32_t timeoutMs) {
    // Returns true unless the wait timed out, so a zero timeout only polls whether the thread has
    // ended.
    return WaitForSingleObject(reinterpret_cast<HANDLE>(thread), timeoutMs) != WAIT_TIMEOUT;
}

void Win32Platform::exitProcess(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

}  // namespace vantrel
