// Text helpers of the sample data kit: line splitting, escapes, line ends.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

// The lines of a text without their ends (CR LF or LF).
std::vector<std::string> SplitLines(const std::string& text);
// Splits at tabs.
std::vector<std::string> SplitTabs(const std::string& line);
// The blank-separated words of a source line before any '#'.
std::vector<std::string> SourceWords(const std::string& line);
// Resolves \n, \t and \\ in a source text; false for any other escape.
bool Unescape(const std::string& in, std::string* out);
// LF line ends become CR LF (existing CR LF pairs stay as they are).
std::string ToCrLf(const std::string& text);
// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool IsUtf8(const std::string& text);

}  // namespace vqdata
