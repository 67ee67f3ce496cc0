// Text helpers of the sample data kit: line splitting, escapes, line ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

// The lines of a text without their ends (CR LF or LF).
std::vector<std::string> SplitLines(const std::string& text);
// Splits at tabs.
std::vector<std::string> SplitTabs(const std::string& line);
// The blank-separated words of a source line before any '#'.
std::vector<std::string> SourceWords(const std::string& line);
// Reads a source table a line at a time: lines without words before a '#'
// are passed over, and an error names the line it stands on.
class SourceLineReader {
 public:
  // `where` (a file and ": ", or nothing) comes before "line N: " in an error.
  SourceLineReader(const std::string& text, std::string* error, std::string where = "");
  // Moves to the next line that holds words; false past the last.
  bool Next();
  // The line's words (SourceWords) and the line as written, without its end.
  const std::vector<std::string>& Words() const { return m_words; }
  const std::string& Text() const;
  // The line's number, from 1.
  u32 Number() const { return static_cast<u32>(m_read); }
  // Puts "WHERE line N: why" into the error and returns false; past the
  // last line, N is the text's last line.
  bool Fail(const std::string& why) const;

 private:
  std::vector<std::string> m_lines;
  std::size_t m_read = 0;  // the lines passed so far, and so the number of the current one
  std::vector<std::string> m_words;
  std::string* m_error;
  std::string m_where;
};
// Resolves \n, \t and \\ in a source text; false for any other escape.
bool Unescape(const std::string& in, std::string* out);
// LF line ends become CR LF (existing CR LF pairs stay as they are).
std::string ToCrLf(const std::string& text);
// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool IsUtf8(const std::string& text);

}  // namespace vqdata
