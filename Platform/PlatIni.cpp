/*
 * Looks up one string or number in an INI file. Both getters go through Lookup, which reads the
 * whole file again on each call and stops at the first matching key, so nothing is cached in
 * between. Section and key names match without regard to ASCII case, and the default is used when
 * the file, section or key isn't found.
 */
#include "Platform/PlatIni.h"

#include <cstring>
#include <vector>

#include "Platform/PlatFile.h"

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool Lookup(const char* section, const char* key, const char* hostPath, std::string* value) {
  if (!section || !key || !hostPath) return false;
  std::vector<u8> bytes;
  if (!PlatFileReadAll(hostPath, &bytes)) return false;
  std::string text(bytes.begin(), bytes.end());
  bool inSection = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      // A header without its closing bracket still counts, with the rest of the line as its name.
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      inSection = EqualNoCase(name, section);
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!EqualNoCase(Trim(line.substr(0, eq)), key)) continue;
    std::string v = Trim(line.substr(eq + 1));
    // Strips one pair of matching quotes, which keeps blanks inside them.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    *value = v;
    return true;
  }
  return false;
}

}  // namespace

u32 PlatIniGetString(const char* section, const char* key, const char* defaultValue, char* out, u32 size,
                     const char* hostPath) {
  if (!out || size == 0) return 0;
  std::string v;
  if (!Lookup(section, key, hostPath, &v)) {
    v = defaultValue ? defaultValue : "";
    while (!v.empty() && v.back() == ' ') v.pop_back();
  }
  // size includes the terminator: "hello" with size 4 stores "hel" and returns 3.
  std::size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(out, v.data(), n);
  out[n] = 0;
  return static_cast<u32>(n);
}

u32 PlatIniGetInt(const char* section, const char* key, int defaultValue, const char* hostPath) {
  std::string v;
  if (!Lookup(section, key, hostPath, &v) || v.empty()) return static_cast<u32>(defaultValue);
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  // Stops at the first non-digit, so "12abc" gives 12 and "abc" gives 0, not the default. Large
  // values wrap modulo 2^32.
  u32 n = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') n = n * 10 + static_cast<u32>(v[i++] - '0');
  // "-5" comes back as 0xFFFFFFFB, which is -5 when cast to a signed int.
  return negative ? 0u - n : n;
}
