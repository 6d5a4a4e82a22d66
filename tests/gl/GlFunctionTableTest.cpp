/*
 * Checks the GL function table's slot order against its name list and how resolveGlFunctionTable
 * fills it. slotsOf reads every table member through the VANTREL_GL_FUNCTIONS list, in that list's
 * order, so entry i of its result is slot i. fakeProc gives each index a distinct non-null pointer
 * that a test can match back to the lookup that returned it. The resolver tests pass a callback in
 * place of the platform lookup and compare the names it was asked for with what landed in each
 * slot.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gl/GlFunctionTable.h"

namespace vantrel {
namespace {

// Each member is cast to GlProc so slots of different function types can sit in one vector and be
// compared.
std::vector<GlProc> slotsOf(const GlFunctionTable& table) {
    std::vector<GlProc> slots;
#define VANTREL_TEST_SLOT(name, type) slots.push_back(reinterpret_cast<GlProc>(table.name));
    VANTREL_GL_FUNCTIONS(VANTREL_TEST_SLOT)
#undef VANTREL_TEST_SLOT
    return slots;
}

// Values start at 0x1000 and step by 16, so index 0 is non-null and no two indexes share a value;
// these pointers are only compared, never called.
GlProc fakeProc(size_t index) { return reinterpret_cast<GlProc>(uintptr_t(0x1000 + index * 16)); }

TEST(GlFunctionTable, NamesFollowTheSlotOrder) {
    struct Row {
        int slot;
        const char* name;
    };
    // Slot anchors taken from the entry-point list, one per group of ten.
    const Row rows[] = {{0, "wglCreateContextAttribsARB"}, {2, "wglSwapIntervalEXT"},
                        {3, "glDeleteVertexArrays"},       {12, "glUseProgram"},
                        {29, "glUniform1ui"},              {47, "glTexImage3D"},
                        {59, "glClearBufferfv"},           {63, "glActiveTexture"},
                        {77, "glBindFramebuffer"},         {86, "glBindVertexArray"},
                        {99, "glIsTransformFeedback"},     {105, "glPatchParameteri"},
                        {119, "glDebugMessageControlARB"}, {123, "glGetnTexImageARB"}};
    for (const Row& r : rows) EXPECT_STREQ(GlFunctionNames[r.slot], r.name) << "slot " << r.slot;
    // A set built from all GlFunctionCount names holding 124 entries shows that no name repeats,
    // and the table also has 124 slots, so names and members pair one to one.
    std::set<std::string> unique(GlFunctionNames, GlFunctionNames + GlFunctionCount);
    EXPECT_EQ(unique.size(), 124u);
    EXPECT_EQ(slotsOf(GlFunctionTable{}).size(), 124u);
}

TEST(GlFunctionTable, EverySlotGetsWhatItsNameResolvesTo) {
    GlFunctionTable table;
    std::vector<std::string> asked;
    // The callback returns fakeProc of its own call index, so the i-th name asked for maps to
    // fakeProc(i).
    const char* missing = resolveGlFunctionTable(table, GlWindowSystem::Egl, [&](const char* name) {
        asked.push_back(name);
        return fakeProc(asked.size() - 1);
    });
    EXPECT_EQ(missing, nullptr);
    ASSERT_EQ(asked.size(), 124u);
    std::vector<GlProc> slots = slotsOf(table);
    // Slot i holding fakeProc(i) shows the table is filled in slot order, with exactly one lookup
    // per slot.
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], fakeProc(i)) << "slot " << i;
    // Under Egl the first three lookups use EGL names instead of the names at slots 0 to 2 of
    // GlFunctionNames, which the anchors above show are WGL names at slots 0 and 2; every later
    // lookup asks for the listed name.
    const char* firstThree[] = {"eglCreateContext", "eglChooseConfig", "eglSwapInterval"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(asked[i], firstThree[i]);
    for (size_t i = 3; i < asked.size(); ++i) EXPECT_EQ(asked[i], GlFunctionNames[i]);
}

TEST(GlFunctionTable, MissingNameStopsResolutionThereAndIsReported) {
    struct Case {
        GlWindowSystem system;
        const char* missing;
        size_t slot;
        const char* why;
    };
    // Each case gives the system, the name the callback refuses and the slot that name fills; for
    // slots 0 to 2 the refused name is that system's own counterpart, not the WGL name in
    // GlFunctionNames.
    const Case cases[] = {
        {GlWindowSystem::Wgl, "wglCreateContextAttribsARB", 0, "slot 0 reports before any other slot is filled"},
        {GlWindowSystem::Glx, "glXCreateContextAttribsARB", 0, "slot 0 under X11 is its GLX counterpart"},
        {GlWindowSystem::Egl, "eglCreateContext", 0, "slot 0 headless is its EGL counterpart"},
        {GlWindowSystem::Glx, "glXChooseFBConfig", 1, "slot 1 under X11"},
        {GlWindowSystem::Egl, "eglSwapInterval", 2, "slot 2 headless"},
        {GlWindowSystem::Wgl, "glUseProgram", 12, "a name the production calls"},
        {GlWindowSystem::Wgl, "glDebugMessageControlARB", 119, "a debug entry point the production never calls"},
        {GlWindowSystem::Egl, "glGetnTexImageARB", 123, "the last slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GlFunctionTable table;
        size_t calls = 0;
        // Returning fakeProc(calls) keeps every accepted slot non-null, since calls is at least 1
        // by then.
        const char* reported = resolveGlFunctionTable(table, c.system, [&](const char* name) -> GlProc {
            ++calls;
            return std::strcmp(name, c.missing) == 0 ? nullptr : fakeProc(calls);
        });
        ASSERT_NE(reported, nullptr);
        EXPECT_STREQ(reported, c.missing);
        // calls equal to slot + 1 means each slot up to the missing one was asked for once and
        // nothing after it.
        EXPECT_EQ(calls, c.slot + 1) << "no name after the missing one is asked for";
        std::vector<GlProc> slots = slotsOf(table);
        // Slots before the missing one are filled; the missing slot and all later ones are
        // expected null, which relies on a freshly declared table starting with every slot null.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (i < c.slot)
                EXPECT_NE(slots[i], nullptr) << "slot " << i;
            else
                EXPECT_EQ(slots[i], nullptr) << "slot " << i << " untouched";
        }
    }
}

}  // namespace
}  // namespace vantrel
