/*
 * Gives tests and offline tools an OpenGL context without a screen. openWindow builds an EGL
 * display, config and context once on Mesa's surfaceless platform, then binds a pbuffer of the
 * requested size, replacing it whenever the size changes. The Egl record holds the EGL handles and
 * the pbuffer size that drawableSize reports; the destructor releases them in reverse order. Quit
 * requests travel through an atomic flag that postQuit sets and the next pump consumes.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/common/StdThread.h"

namespace vantrel {

// Known only in this file, so the header needs no EGL types. Every handle starts empty, which the
// destructor and openWindow test to tell what exists.
struct HeadlessPlatform::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    int32_t width = 0;
    int32_t height = 0;
};


HeadlessPlatform::HeadlessPlatform(bool soundAvailable) : egl_(new Egl), sound_(soundAvailable) {}

HeadlessPlatform::~HeadlessPlatform() {
    // Unbinding first lets the surface and context be destroyed even while they are current.
    // Nothing here runs when no display was ever created.
    if (egl_->display != EGL_NO_DISPLAY) {
        eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
        if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
        eglTerminate(egl_->display);
    }
    delete egl_;
}

bool HeadlessPlatform::openWindow(int32_t width, int32_t height) {
    Egl& e = *egl_;
    // Display, config and context are made only on the first call. e.display is set last, so a
    // failure part way leaves it empty and the next call starts over.
    if (e.display == EGL_NO_DISPLAY) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            error_ = "EGL has no eglGetPlatformDisplayEXT";
            return false;
        }
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            error_ = "no EGL surfaceless display (Mesa's EGL_MESA_platform_surfaceless)";
            return false;
        }
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                           EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                           EGL_DEPTH_SIZE,   24,              EGL_NONE};
        EGLint count = 0;
        // Asks for a single config; count < 1 covers a driver that matches nothing without
        // reporting an error.
        if (!eglChooseConfig(display, configAttributes, &e.config, 1, &count) || count < 1) {
            error_ = "no EGL config with an RGBA8 pbuffer and a depth buffer";
            eglTerminate(display);
            return false;
        }
        // Binding desktop OpenGL before eglCreateContext makes the context an OpenGL one rather
        // than EGL's default, OpenGL ES.
        eglBindAPI(EGL_OPENGL_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            4,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                            EGL_NONE};
        e.context = eglCreateContext(display, e.config, EGL_NO_CONTEXT, contextAttributes);
        if (e.context == EGL_NO_CONTEXT) {
            error_ = "no OpenGL 4.3 compatibility-profile context from EGL";
            eglTerminate(display);
            return false;
        }
        e.display = display;
    }
    // Example: openWindow(1920, 1080) then openWindow(1280, 720) keeps the context and swaps in a
    // 1280x720 pbuffer; a repeat call with the same size only makes the context current again.
    if (e.surface == EGL_NO_SURFACE || e.width != width || e.height != height) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // The new pbuffer is made before the old one is released, so a failure here leaves the old
        // surface and size in place.
        EGLSurface surface = eglCreatePbufferSurface(e.display, e.config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE) {
            error_ = "no EGL pbuffer of the window size";
            return false;
        }
        // The old surface may still be current, so the context is unbound before that surface is
        // destroyed.
        eglMakeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (e.surface != EGL_NO_SURFACE) eglDestroySurface(e.display, e.surface);
        e.surface = surface;
        e.width = width;
        e.height = height;
    }
    if (!eglMakeCurrent(e.display, e.surface, e.surface, e.context)) {
        error_ = "eglMakeCurrent failed";
        return false;
    }
    return true;
}

GlProc HeadlessPlatform::procAddress(const char* name) {
    return reinterpret_cast<GlProc>(eglGetProcAddress(name));
}

void HeadlessPlatform::messageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

PumpResult HeadlessPlatform::pumpOneMessage() {
    // exchange clears the flag as it reads it, so each postQuit yields one Quit even when it comes
    // from another thread.
    return quitPosted_.exchange(false) ? PumpResult::Quit : PumpResult::Empty;
}

void HeadlessPlatform::drawableSize(int32_t& width, int32_t& height) {
    // Both are 0 until openWindow has made a pbuffer.
    width = egl_->width;
    height = egl_->height;
}

void HeadlessPlatform::swapBuffers() {
    eglSwapBuffers(egl_->display, egl_->surface);
    ++framesPresented_;
}

void HeadlessPlatform::sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PlatformThread* HeadlessPlatform::startThread(void (*entry)(void*), void* argument) {
    return startStdThread(entry, argument);
}

bool HeadlessPlatform::joinThread(PlatformThread* thread, uint32_t timeoutMs) {
    return joinStdThread(thread, timeoutMs);
}

void HeadlessPlatform::exitProcess(int exitCode) {
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers, so stdio buffers are flushed first or their
    // pending output would be lost.
    std::_Exit(exitCode);
}

}  // namespace vantrel
