/*
 * Builds a GL program from two source strings and owns its name for as long as the object lives.
 * The constructor compiles both stages, links them and ends with either a usable program or 0; the
 * destructor, the moves and Uniform all treat 0 as "nothing here". The constructor, the destructor
 * and move assignment call GL, so they need a current context unless the program is 0.
 */
#include "ShaderProgram.h"

#include <utility>
#include <vector>

#include "../engine/Log.h"

namespace engine {

namespace {

GLuint Compile(const std::string& name, GLenum stage, std::string_view source) {
    const GLuint shader = glCreateShader(stage);
    const GLchar* text = source.data();
    // A string_view need not end in a null, so GL is given the length.
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // At least one zeroed byte, so log.data() is a valid empty string when there is no log.
    std::vector<char> log(std::size_t(logLength > 1 ? logLength : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    Log::Error("renderer: shader \"" + name + "\" (" +
               (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               ") does not compile: " + log.data());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string name, std::string_view vertexSource,
                             std::string_view fragmentSource)
    : name_(std::move(name)) {
    const GLuint vertex = Compile(name_, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run logs the errors of both.
    // glDeleteShader ignores 0.
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);  // the program keeps them while it lives
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return;
    GLint logLength = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> log(std::size_t(logLength > 1 ? logLength : 1), '\0');
    glGetProgramInfoLog(program_, GLsizei(log.size()), nullptr, log.data());
    Log::Error("renderer: shader \"" + name_ + "\" does not link: " + log.data());
    glDeleteProgram(program_);
    // Without this the destructor would delete the same name again.
    program_ = 0;
}

ShaderProgram::~ShaderProgram() {
    if (program_ != 0)
        glDeleteProgram(program_);
}

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : name_(std::move(other.name_)), program_(std::exchange(other.program_, 0)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    // Without this test a self-move would delete the program it is meant to keep.
    if (this != &other) {
        if (program_ != 0)
            glDeleteProgram(program_);
        name_ = std::move(other.name_);
        program_ = std::exchange(other.program_, 0);
    }
    return *this;
}

GLint ShaderProgram::Uniform(const char* name) const {
    // glUniform calls ignore location -1, so a dropped uniform needs no special case when it is
    // set.
    return program_ != 0 ? glGetUniformLocation(program_, name) : -1;
}

}  // namespace engine
