#pragma once
// Readable type names for log lines and for the names of objects the library creates.
#include <string>
#include <typeinfo>

namespace platform {
class Component;
}

namespace QuokilGames {

// The full name of a type in the dotted form the library's texts use
// ("QuokilGames.GlobalTimer"). The game's classes sit in the project's root namespace
// `game`, which is left out, so they read as their plain class names ("ContinuePanel").
std::string FullTypeName(const std::type_info& type);

template <class T>
std::string FullTypeName() {
    return FullTypeName(typeid(T));
}

// An engine object as the log shows it: "name (Type)".
std::string DescribeComponent(const platform::Component* component);

}  // namespace QuokilGames
