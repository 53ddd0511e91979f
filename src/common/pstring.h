// A length-prefixed string: a length byte followed by up to 255 CP866
// characters, positions counted from 1 (position 0 is the length byte).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace debitor {

struct PString {
  std::array<uint8_t, 258> bytes{};  // [0] length, [1..255] characters, room for CR LF after 255

  PString() = default;
  explicit PString(std::string_view cp866) { Assign(cp866); }

  uint8_t Length() const { return bytes[0]; }
  uint8_t& operator[](size_t position) { return bytes[position]; }
  uint8_t operator[](size_t position) const { return bytes[position]; }
  // The characters from position 1 on, Length() of them.
  std::string_view View() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + 1), bytes[0]);
  }
  // The first n bytes from position 1 (for writing a line and its CR LF).
  const uint8_t* Data() const { return bytes.data() + 1; }
  uint8_t* Data() { return bytes.data() + 1; }
  void Assign(std::string_view cp866) {
    size_t n = cp866.size() > 255 ? 255 : cp866.size();
    bytes[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) bytes[i + 1] = static_cast<uint8_t>(cp866[i]);
  }
};

}  // namespace debitor
