#pragma once
#include <functional>

#include "gl/Gl.h"

// A function of unknown signature, as an OpenGL library hands it out by name.
namespace vantrel {
using GlProc = void (*)();
}

// Slots 0..2 are WGL extensions. On Windows they carry their WGL signatures, spelled with
// the handle tags windows.h uses (struct HDC__*, struct HGLRC__*) so no Windows header is
// needed; elsewhere they hold the GLX or EGL counterpart as an untyped pointer.
#if defined(_WIN32)
struct HDC__;
struct HGLRC__;
namespace vantrel {
using PfnWglCreateContextAttribsArb = HGLRC__*(__stdcall*)(HDC__* dc, HGLRC__* share, const int* attributes);
using PfnWglChoosePixelFormatArb = int(__stdcall*)(HDC__* dc, const int* intAttributes, const float* floatAttributes,
                                                   unsigned maxFormats, int* formats, unsigned* formatCount);
using PfnWglSwapIntervalExt = int(__stdcall*)(int interval);
}  // namespace vantrel
#else
namespace vantrel {
using PfnWglCreateContextAttribsArb = GlProc;
using PfnWglChoosePixelFormatArb = GlProc;
using PfnWglSwapIntervalExt = GlProc;
}  // namespace vantrel
#endif

// The 124 entry points resolved at start-up, in slot order: X(name, function pointer type).
// Every one must resolve, including those the production never calls.
#define VANTREL_GL_FUNCTIONS(X) \
    X(wglCreateContextAttribsARB, PfnWglCreateContextAttribsArb) \
    X(wglChoosePixelFormatARB, PfnWglChoosePixelFormatArb) \
    X(wglSwapIntervalEXT, PfnWglSwapIntervalExt) \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC) \
    X(glDetachShader, PFNGLDETACHSHADERPROC) \
    X(glCreateShader, PFNGLCREATESHADERPROC) \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(glShaderSource, PFNGLSHADERSOURCEPROC) \
    X(glCompileShader, PFNGLCOMPILESHADERPROC) \
    X(glAttachShader, PFNGLATTACHSHADERPROC) \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC) \
    X(glUseProgram, PFNGLUSEPROGRAMPROC) \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC) \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(glGetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    X(glProgramParameteri, PFNGLPROGRAMPARAMETERIPROC) \
    X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC) \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(glUniform1i, PFNGLUNIFORM1IPROC) \
    X(glUniform1iv, PFNGLUNIFORM1IVPROC) \
    X(glUniform2i, PFNGLUNIFORM2IPROC) \
    X(glUniform2iv, PFNGLUNIFORM2IVPROC) \
    X(glUniform3i, PFNGLUNIFORM3IPROC) \
    X(glUniform3iv, PFNGLUNIFORM3IVPROC) \
    X(glUniform4i, PFNGLUNIFORM4IPROC) \
    X(glUniform4iv, PFNGLUNIFORM4IVPROC) \
    X(glUniform1ui, PFNGLUNIFORM1UIPROC) \
    X(glUniform1uiv, PFNGLUNIFORM1UIVPROC) \
    X(glUniform2ui, PFNGLUNIFORM2UIPROC) \
    X(glUniform2uiv, PFNGLUNIFORM2UIVPROC) \
    X(glUniform3ui, PFNGLUNIFORM3UIPROC) \
    X(glUniform3uiv, PFNGLUNIFORM3UIVPROC) \
    X(glUniform4ui, PFNGLUNIFORM4UIPROC) \
    X(glUniform4uiv, PFNGLUNIFORM4UIVPROC) \
    X(glUniform1f, PFNGLUNIFORM1FPROC) \
    X(glUniform1fv, PFNGLUNIFORM1FVPROC) \
    X(glUniform2f, PFNGLUNIFORM2FPROC) \
    X(glUniform2fv, PFNGLUNIFORM2FVPROC) \
    X(glUniform3f, PFNGLUNIFORM3FPROC) \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC) \
    X(glUniform4f, PFNGLUNIFORM4FPROC) \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC) \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC) \
    X(glGenBuffers, PFNGLGENBUFFERSPROC) \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(glBufferData, PFNGLBUFFERDATAPROC) \
    X(glBindBuffer, PFNGLBINDBUFFERPROC) \
    X(glBindBufferBase, PFNGLBINDBUFFERBASEPROC) \
    X(glMapBuffer, PFNGLMAPBUFFERPROC) \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    X(glClearBufferData, PFNGLCLEARBUFFERDATAPROC) \
    X(glClearBufferSubData, PFNGLCLEARBUFFERSUBDATAPROC) \
    X(glCopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC) \
    X(glClearBufferfv, PFNGLCLEARBUFFERFVPROC) \
    X(glClearBufferiv, PFNGLCLEARBUFFERIVPROC) \
    X(glClearBufferuiv, PFNGLCLEARBUFFERUIVPROC) \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(glTexBuffer, PFNGLTEXBUFFERPROC) \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    X(glTexStorage2D, PFNGLTEXSTORAGE2DPROC) \
    X(glTexStorage3D, PFNGLTEXSTORAGE3DPROC) \
    X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) \
    X(glVertexAttrib2f, PFNGLVERTEXATTRIB2FPROC) \
    X(glCopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC) \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(glFramebufferTexture, PFNGLFRAMEBUFFERTEXTUREPROC) \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(glFramebufferTexture3D, PFNGLFRAMEBUFFERTEXTURE3DPROC) \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC) \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
    X(glPointParameterfv, PFNGLPOINTPARAMETERFVPROC) \
    X(glPointParameterf, PFNGLPOINTPARAMETERFPROC) \
    X(glBindFragDataLocation, PFNGLBINDFRAGDATALOCATIONPROC) \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC) \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(glDeleteShader, PFNGLDELETESHADERPROC) \
    X(glDrawElementsIndirect, PFNGLDRAWELEMENTSINDIRECTPROC) \
    X(glGenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC) \
    X(glDeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC) \
    X(glBindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC) \
    X(glIsTransformFeedback, PFNGLISTRANSFORMFEEDBACKPROC) \
    X(glBeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC) \
    X(glEndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC) \
    X(glPauseTransformFeedback, PFNGLPAUSETRANSFORMFEEDBACKPROC) \
    X(glResumeTransformFeedback, PFNGLRESUMETRANSFORMFEEDBACKPROC) \
    X(glTransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC) \
    X(glPatchParameteri, PFNGLPATCHPARAMETERIPROC) \
    X(glGenQueries, PFNGLGENQUERIESPROC) \
    X(glDeleteQueries, PFNGLDELETEQUERIESPROC) \
    X(glBeginQuery, PFNGLBEGINQUERYPROC) \
    X(glEndQuery, PFNGLENDQUERYPROC) \
    X(glQueryCounter, PFNGLQUERYCOUNTERPROC) \
    X(glGetQueryObjectiv, PFNGLGETQUERYOBJECTIVPROC) \
    X(glGetQueryObjectuiv, PFNGLGETQUERYOBJECTUIVPROC) \
    X(glGetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VPROC) \
    X(glBindImageTexture, PFNGLBINDIMAGETEXTUREPROC) \
    X(glDispatchCompute, PFNGLDISPATCHCOMPUTEPROC) \
    X(glDispatchComputeIndirect, PFNGLDISPATCHCOMPUTEINDIRECTPROC) \
    X(glMemoryBarrier, PFNGLMEMORYBARRIERPROC) \
    X(glValidateProgram, PFNGLVALIDATEPROGRAMPROC) \
    X(glDebugMessageControlARB, PFNGLDEBUGMESSAGECONTROLARBPROC) \
    X(glDebugMessageCallbackARB, PFNGLDEBUGMESSAGECALLBACKARBPROC) \
    X(glDebugMessageInsertARB, PFNGLDEBUGMESSAGEINSERTARBPROC) \
    X(glGetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC) \
    X(glGetnTexImageARB, PFNGLGETNTEXIMAGEARBPROC)

namespace vantrel {

constexpr int GlFunctionCount = 124;

// One typed pointer per entry point, named as the GL function: gl.glUseProgram(p).
// GL 1.1 functions are not here; they are linked directly.
struct GlFunctionTable {
#define VANTREL_GL_MEMBER(name, type) type name = nullptr;
    VANTREL_GL_FUNCTIONS(VANTREL_GL_MEMBER)
#undef VANTREL_GL_MEMBER
};

// The table the renderer calls through; filled once at start-up on the main thread.
extern GlFunctionTable gl;

// The entry-point names in slot order.
extern const char* const GlFunctionNames[GlFunctionCount];

// Where slots 0..2 come from: WGL on Windows; under X11 their GLX counterparts
// (glXCreateContextAttribsARB, glXChooseFBConfig, glXSwapIntervalEXT); on the headless
// EGL backend eglCreateContext, eglChooseConfig, eglSwapInterval.
enum class GlWindowSystem { Wgl, Glx, Egl };

// The name slot `slot` is looked up under on `system`.
const char* glLookupName(int slot, GlWindowSystem system);

using GlResolver = std::function<GlProc(const char* name)>;

// Resolves slot 0 to 123 in order and stops at the first name that gives null; later slots
// are left as they were. Returns the name that failed (the name looked up), or nullptr
// when every slot is filled.
const char* resolveGlFunctionTable(GlFunctionTable& table, GlWindowSystem system, const GlResolver& resolve);

// Message shown (with the failing name as caption) when an entry point is missing.
constexpr const char* GlMissingFunctionMessage = "OpenGL function pointer unavailable.";

}  // namespace vantrel
