/*
 * Gives a type's readable name, which CreateSingleton puts in its error message.
 */
#include "core/Singleton.h"

#include <cxxabi.h>  // abi::__cxa_demangle: the readable, namespace-qualified type name

#include <cstdlib>
#include <memory>

namespace racer {

std::string TypeFullName(const std::type_info& type) {
    int status = 0;
    // The demangled buffer is malloc'ed, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace racer
