// The start options' fuzz input: the bytes before the first zero byte are
// "Vq.ini", the rest up to the next zero byte the command line. Lines with a
// word after a dash longer than the switch search takes (which ends the
// program) are not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzzoptions {

// The longest run after a dash that the switch search takes.
inline constexpr std::size_t kLongestWord = 254;

inline bool WordsFit(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '-' || i + 1 >= line.size()) continue;
    std::size_t end = line.find('-', i + 1);
    if ((end == std::string::npos ? line.size() : end) - (i + 1) > kLongestWord) return false;
  }
  return true;
}

struct Input {
  std::size_t iniSize;  // the first iniSize bytes are the file
  std::string line;
};

// False when the line is not one to use.
inline bool Split(const uint8_t* data, std::size_t size, Input* out) {
  const char* text = reinterpret_cast<const char*>(data);
  const char* zero = static_cast<const char*>(std::memchr(text, 0, size));
  out->iniSize = zero ? static_cast<std::size_t>(zero - text) : size;
  out->line = zero ? std::string(zero + 1, text + size) : std::string();
  out->line = out->line.substr(0, out->line.find('\0'));  // a command line ends at its first zero
  return WordsFit(out->line);
}

}  // namespace fuzzoptions
