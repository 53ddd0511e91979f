// Data files for the end-to-end tests, made and read as the program keeps
// them: CP866 text in fixed-width fields, a journal record of five fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace debitor::e2e {

// UTF-8 Cyrillic and ASCII to CP866, enough for the texts the tests use.
inline std::string Cp866(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    uint32_t code = (c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
    i += 2;
    if (code >= 0x410 && code <= 0x43F) out += static_cast<char>(0x80 + (code - 0x410));
    else if (code >= 0x440 && code <= 0x44F) out += static_cast<char>(0xE0 + (code - 0x440));
    else out += '?';
  }
  return out;
}

// The text in CP866, cut or padded with blanks to the field's width.
inline std::string Field(std::string_view utf8, size_t width) {
  std::string s = Cp866(utf8);
  s.resize(width, ' ');
  return s;
}

// One journal record: date, document, customer, item, amount.
inline std::string Record(std::string_view date, std::string_view doc, std::string_view customer,
                          std::string_view item, std::string_view amount) {
  return Field(date, 8) + Field(doc, 15) + Field(customer, 15) + Field(item, 15) + Field(amount, 17);
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace debitor::e2e
