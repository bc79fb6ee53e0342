#pragma once

#include <string_view>

namespace engine_type_name_detail {
// Outside namespace engine, so that the compiler spells engine types in full too.
template <class T>
constexpr std::string_view Raw() {
  return __PRETTY_FUNCTION__;
}
}  // namespace engine_type_name_detail

namespace engine {

// The type's full name as written in the source ("GameSingleton", "engine::Camera"); mangled RTTI
// names would not do, because objects created for a type are named after it.
template <class T>
constexpr std::string_view TypeName() {
  std::string_view name = engine_type_name_detail::Raw<T>();
  constexpr std::string_view marker = "T = ";
  const auto begin = name.find(marker) + marker.size();
  const auto end = name.find_first_of(";]", begin);
  return name.substr(begin, end - begin);
}

}  // namespace engine
