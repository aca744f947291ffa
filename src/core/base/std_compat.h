#pragma once

// The few C++20 library pieces that the browser module's standard library
// (LLVM libc++ 13, as shipped with Debian's Emscripten) lacks: std::bit_cast
// and the floating-point std::from_chars / std::to_chars. Elsewhere these are
// the standard functions themselves.

#include <charconv>
#include <cstring>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#else
#include <bit>
#endif

namespace geno::compat {

template <typename To, typename From>
To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000

// Same contract as std::from_chars in the general format: no leading blank
// or '+', no hexadecimal; out of range when a non-zero value rounds to zero
// or to infinity, the value then left alone.
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* digitsStart = p;
  bool nonZero = false;
  while (p != last && *p >= '0' && *p <= '9') nonZero |= *p++ != '0';
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p >= '0' && *p <= '9') nonZero |= *p++ != '0';
  }
  if (p == digitsStart || (p == digitsStart + 1 && *digitsStart == '.')) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e != last && *e >= '0' && *e <= '9') {
      while (e != last && *e >= '0' && *e <= '9') ++e;
      p = e;
    }
  }
  const std::string text(first, p);
  const double parsed = std::strtod(text.c_str(), nullptr);
  if (std::isinf(parsed) || (parsed == 0 && nonZero)) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

// Same contract as std::to_chars(first, last, value, std::chars_format::scientific):
// the shortest digits that read back as the same double, the nearest of them.
inline std::to_chars_result toCharsScientific(char* first, char* last, double value) {
  char buffer[40];
  int length = 0;
  for (int precision = 0; precision <= 17; ++precision) {
    length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  if (length < 0 || last - first < length) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer, static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

#else

inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

inline std::to_chars_result toCharsScientific(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}

#endif

}  // namespace geno::compat
