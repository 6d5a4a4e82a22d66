/*
 * Recompiles a shader program from its source stages and puts it into the shared program table
 * only when every stage compiles and the link succeeds. Each stage is compiled in order and its
 * info log collected. The first failure stops the rebuild and deletes every shader made so far.
 * After a successful link the shaders are detached and deleted, the table entry is replaced, the
 * old program is deleted and the uniform reflection is redone.
 */
#include "render/ProgramRebuild.h"

#include <vector>

#include "gl/GlFunctionTable.h"
#include "graph/DemoGraph.h"

namespace vantrel {

namespace {

// Appends "<heading>\n<log>" when the object's info log is not empty.
void appendLog(std::string& out, const char* heading, GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        gl.glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        gl.glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // A length of 1 holds only the terminator, so an empty log adds no heading.
    if (length <= 1) return;
    std::string log(static_cast<size_t>(length), '\0');
    if (program) {
        gl.glGetProgramInfoLog(object, length, nullptr, log.data());
    } else {
        gl.glGetShaderInfoLog(object, length, nullptr, log.data());
    }
    // The log is cut at the first zero byte, so if the written text is shorter than the reported
    // length, no trailing zeros reach the log.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    if (log.empty()) return;
    out += heading;
    out += '\n';
    out += log;
    if (log.back() != '\n') out += '\n';
}

}  // namespace

ProgramRebuildResult rebuildProgram(DemoGraph& graph, int32_t program, const ShaderStage* stages,
                                    int32_t stageCount) {
    ProgramRebuildResult result;
    if (program < 0 || program >= ProgramCount || stages == nullptr || stageCount <= 0) {
        result.log = "no program " + std::to_string(program) + " with " + std::to_string(stageCount) + " stages\n";
        return result;
    }
    std::vector<GLuint> shaders;
    auto release = [&shaders](GLuint name) {
        for (GLuint shader : shaders) gl.glDeleteShader(shader);
        if (name != 0) gl.glDeleteProgram(name);
    };
    for (int32_t s = 0; s < stageCount; ++s) {
        const GLuint shader = gl.glCreateShader(stages[s].type);
        shaders.push_back(shader);
        gl.glShaderSource(shader, 1, &stages[s].source, nullptr);
        gl.glCompileShader(shader);
        GLint status = GL_FALSE;
        gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        appendLog(result.log, ("stage " + std::to_string(s) + ":").c_str(), shader, false);
        if (status != GL_TRUE) {
            result.failedStage = s;
            // The failing shader was pushed before its check, so it is deleted as well.
            release(0);
            return result;
        }
    }
    const GLuint name = gl.glCreateProgram();
    for (GLuint shader : shaders) gl.glAttachShader(name, shader);
    gl.glLinkProgram(name);
    GLint status = GL_FALSE;
    gl.glGetProgramiv(name, GL_LINK_STATUS, &status);
    appendLog(result.log, "link:", name, true);
    if (status != GL_TRUE) {
        result.linkFailed = true;
        release(name);
        return result;
    }
    // Linked: the shader objects are no longer needed; they go with the program.
    for (GLuint shader : shaders) {
        gl.glDetachShader(name, shader);
        gl.glDeleteShader(shader);
    }
    // The new name goes into the table before the old one is deleted, so the table never holds a
    // deleted name.
    const GLuint old = ShaderPrograms.names[program];
    ShaderPrograms.names[program] = name;
    if (old != 0) gl.glDeleteProgram(old);
    // This must follow the swap, because it is given the index and not the name.
    reflectUniforms(graph, program);
    gl.glUseProgram(0);
    result.swapped = true;
    return result;
}

}  // namespace vantrel
