/*
 * Resolves the global table of GL entry points by name. The X-macro list yields both the typed
 * members and the name strings, so names and members share one slot order. Resolution walks that
 * list once, asks the caller's resolver for each name and casts the result to the member's type.
 */
#include "gl/GlFunctionTable.h"

namespace vantrel {

GlFunctionTable gl;

const char* const GlFunctionNames[GlFunctionCount] = {
#define VANTREL_GL_NAME(name, type) #name,
    VANTREL_GL_FUNCTIONS(VANTREL_GL_NAME)
#undef VANTREL_GL_NAME
};

namespace {

// Slots 0..2 by window system; the WGL row is the table's own names.
constexpr const char* WindowSystemNames[3][3] = {
    {"wglCreateContextAttribsARB", "wglChoosePixelFormatARB", "wglSwapIntervalEXT"},
    {"glXCreateContextAttribsARB", "glXChooseFBConfig", "glXSwapIntervalEXT"},
    {"eglCreateContext", "eglChooseConfig", "eglSwapInterval"},
};

}  // namespace

const char* glLookupName(int slot, GlWindowSystem system) {
    // The rows follow the enum's order Wgl, Glx, Egl, so the enum value picks the row.
    if (slot < 3) return WindowSystemNames[static_cast<int>(system)][slot];
    return GlFunctionNames[slot];
}

const char* resolveGlFunctionTable(GlFunctionTable& table, GlWindowSystem system, const GlResolver& resolve) {
    // The slot advances only after a success, so a returned lookup names the slot that failed.
    int slot = 0;
#define VANTREL_GL_RESOLVE(name, type)                          \
    {                                                           \
        const char* lookup = glLookupName(slot, system);        \
        GlProc proc = resolve(lookup);                          \
        if (proc == nullptr) return lookup;                     \
        table.name = reinterpret_cast<type>(proc);              \
        ++slot;                                                 \
    }
    VANTREL_GL_FUNCTIONS(VANTREL_GL_RESOLVE)
#undef VANTREL_GL_RESOLVE
    return nullptr;
}

}  // namespace vantrel
