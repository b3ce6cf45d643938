#pragma once
// ShaderProgram: a linked GLSL ES 3.00 program (private to the renderer). Compile and link
// errors are logged with the program's name; a failed program is empty and draws nothing.
#include <string>
#include <string_view>

#include "Gl.h"

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    /// Compiles and links; `name` appears in error lines. Attribute locations come from the
    /// sources' layout qualifiers.
    ShaderProgram(std::string name, std::string_view vertexSource, std::string_view fragmentSource);
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool valid() const { return program_ != 0; }
    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    /// Location of a uniform (-1 when the linker dropped it).
    GLint Uniform(const char* name) const;
    /// Leaves the program for the context's teardown (the context is already gone).
    void Abandon() { program_ = 0; }

private:
    std::string name_;
    GLuint program_ = 0;
};

}  // namespace engine
