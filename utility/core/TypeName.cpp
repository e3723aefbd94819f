/*
 * Turns compiler type names into the dotted names used in logs and object names.
 */
#include "utility/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Component.h"

namespace QuokilGames {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer releases it with free, also
    // when the result is null.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (name.rfind("game::", 0) == 0) name.erase(0, 6);
    // Types local to one source file (tests, tools) read as their plain names.
    for (const std::string local = "(anonymous namespace)::";
         name.find(local) != std::string::npos;)
        name.erase(name.find(local), local.size());
    // Runs after both prefixes are removed, because those searches need the "::" still in place.
    for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at))
        name.replace(at, 2, ".");
    return name;
}

std::string DescribeComponent(const platform::Component* component) {
    if (!component) return "null";
    // Dereferencing gives typeid the object's dynamic type, so a derived component shows its own
    // name.
    return component->name() + " (" + FullTypeName(typeid(*component)) + ")";
}

}  // namespace QuokilGames
