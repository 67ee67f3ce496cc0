/*
 * Cuts source texts into lines, cells and words, and checks or converts their characters. The free
 * functions keep no state between calls. SourceLineReader builds on SplitLines and SourceWords: it
 * splits the whole text at once, then Next walks the lines, and Text and Fail refer to the line it
 * last reached.
 */
#include "kit/KitText.h"

#include <sstream>
#include <utility>

namespace vqdata {

// A line end closes a line and opens none: "a\n\nb\n" gives "a", "" and "b", and an empty text
// gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Gives one cell more than there are tabs, so an empty line is one empty cell and "a\t" is "a" and
// "".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return cells;
}

// The output is cleared first, so it must not be the input string; on false it holds what came
// before the bad escape.
bool Unescape(const std::string& in, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      *out += in[i];
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '\\': *out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

bool IsUtf8(const std::string& text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned c = s[i];
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    // Keeps the value bits of the lead byte: C3 A9 starts with 3, and 3 << 6 | 0x29 gives 0xE9.
    unsigned v = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      v = (v << 6) | (s[i + k] & 0x3F);
    }
    // The least value each length may hold: C0 80 decodes to 0, below 0x80, and is refused.
    static const unsigned kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kSmallest[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::vector<std::string> SourceWords(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

SourceLineReader::SourceLineReader(const std::string& text, std::string* error, std::string where)
    : m_lines(SplitLines(text)), m_error(error), m_where(std::move(where)) {}

bool SourceLineReader::Next() {
  while (m_read < m_lines.size()) {
    m_words = SourceWords(m_lines[m_read++]);
    if (!m_words.empty()) return true;
  }
  m_words.clear();
  return false;
}

// Before the first Next there is no line, so a lasting empty string is returned by reference.
const std::string& SourceLineReader::Text() const {
  static const std::string kNone;
  return m_read ? m_lines[m_read - 1] : kNone;
}

// The constant false lets a parser return this call directly; with a null error pointer the
// message is dropped.
bool SourceLineReader::Fail(const std::string& why) const {
  if (m_error) *m_error = m_where + "line " + std::to_string(m_read) + ": " + why;
  return false;
}

}  // namespace vqdata
