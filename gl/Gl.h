#pragma once
// OpenGL declarations for every build: GL 1.1 functions from GL/gl.h and the PFN types of
// later entry points from GL/glext.h. The Windows gl.h pulls in windows.h unless
// WINGDIAPI and APIENTRY are already defined, so they are defined here instead: core
// headers stay free of windows.h.
#if defined(_WIN32)
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#endif

#include <GL/gl.h>
#include <GL/glext.h>
