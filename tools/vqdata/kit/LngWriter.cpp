/*
 * Turns the tab-separated text source of the language resource library into its binary form.
 * WriteLanguageLibrary reads the source whole, ParseLngSource makes an LngSource of it, and
 * BuildLng checks that, lays it out and hands back the bytes to write. The layout is a header with
 * counts, the message index, the accelerator table index, the accelerator entries and last the
 * joined text, so both indexes point into blocks written after them. Failures return false and put
 * the reason into the error string.
 */
#include "kit/LngWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "Corbel/Src/LangLibFormat.h"
#include "kit/KitText.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// std::stoull accepts a sign and stops quietly at the first character it cannot use, hence the
// checks of the first character and of the used length: "12x" stops after 2 of 3 characters and is
// refused. No digits or an overflow make it throw, which counts as a refusal too. out is written
// only on success.
bool ParseNumber(const std::string& text, u64 limit, u64* out) {
  if (text.empty()) return false;
  std::size_t used = 0;
  u64 v = 0;
  try {
    v = std::stoull(text, &used, text.rfind("0x", 0) == 0 ? 16 : 10);
  } catch (...) {
    return false;
  }
  if (used != text.size() || v > limit || text[0] == '-' || text[0] == '+') return false;
  *out = v;
  return true;
}

// A quoted character gives its byte value, a bare number gives itself: '5' is key 53, while 5 is
// key 5. The cast through u8 keeps bytes above 127 from being sign-extended. Key 0 is refused in
// both forms, as BuildLng does not take it.
bool ParseKey(const std::string& text, u16* key) {
  if (text.size() == 3 && text[0] == '\'' && text[2] == '\'') {
    *key = static_cast<u8>(text[1]);
    return *key != 0;
  }
  u64 v = 0;
  if (!ParseNumber(text, 0xFFFF, &v) || v == 0) return false;
  *key = static_cast<u16>(v);
  return true;
}

bool ParseFlags(const std::string& text, u16* flags) {
  *flags = 0;
  if (text == "-") return true;
  std::size_t at = 0;
  // The bound includes the end of the text, so the empty word after a trailing comma is still
  // looked at: "ctrl," is refused instead of passing as ctrl.
  while (at <= text.size()) {
    std::size_t comma = text.find(',', at);
    std::string word = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (word == "virt")
      *flags |= LANG_ACCEL_VIRTKEY;
    else if (word == "shift")
      *flags |= LANG_ACCEL_SHIFT;
    else if (word == "ctrl")
      *flags |= LANG_ACCEL_CONTROL;
    else if (word == "alt")
      *flags |= LANG_ACCEL_ALT;
    else if (word == "noinvert")
      *flags |= LANG_ACCEL_NOINVERT;
    else
      return false;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return true;
}

// Low byte first on every machine: 0x1234 becomes 34 12. Bits above the low 16 are dropped.
void Put16(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void Put32(std::vector<u8>& out, u32 v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

// out is reset first and filled line by line, so after a failure it holds the items before the bad
// line. Repeated message ids pass here and are refused by BuildLng.
bool ParseLngSource(const std::string& source, LngSource* out, std::string* error) {
  *out = LngSource();
  std::vector<std::string> lines = SplitLines(source);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(n + 1) + ": ";
    std::vector<std::string> f = SplitTabs(line);
    u64 a = 0, b = 0;
    if (f[0] == "message") {
      LngMessage m;
      if (f.size() != 3 || !ParseNumber(f[1], 0xFFFFFFFFu, &a) || !Unescape(f[2], &m.text))
        return Fail(error, where + "expected message<TAB>ID<TAB>TEXT");
      m.id = static_cast<u32>(a);
      out->messages.push_back(std::move(m));
    } else if (f[0] == "accel") {
      LngAccel e{};
      if (f.size() != 5 || !ParseNumber(f[1], 0xFFFFFFFFu, &a) || !ParseKey(f[2], &e.key) ||
          !ParseFlags(f[3], &e.flags) || !ParseNumber(f[4], 0xFFFF, &b))
        return Fail(error, where + "expected accel<TAB>TABLE<TAB>KEY<TAB>FLAGS<TAB>COMMAND");
      e.table = static_cast<u32>(a);
      e.command = static_cast<u16>(b);
      out->accelerators.push_back(e);
    } else {
      return Fail(error, where + "unknown item \"" + f[0] + "\"");
    }
  }
  return true;
}

bool BuildLng(const LngSource& source, std::vector<u8>* out, std::string* error) {
  std::vector<LngMessage> messages = source.messages;
  // Sorting puts equal ids side by side, so the loop below finds a repeat by looking at one
  // neighbour. The text is joined in this same order, which the running offsets further down rely
  // on.
  std::stable_sort(messages.begin(), messages.end(),
                   [](const LngMessage& x, const LngMessage& y) { return x.id < y.id; });
  std::string text;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0 && messages[i].id == messages[i - 1].id)
      return Fail(error, "message " + std::to_string(messages[i].id) + " given twice");
    if (messages[i].text.empty() || messages[i].text.find('\0') != std::string::npos)
      return Fail(error, "message " + std::to_string(messages[i].id) + " has an empty text or a NUL byte");
    text += messages[i].text;
  }
  // The map walks the tables by ascending id; push_back keeps the source order inside each.
  std::map<u32, std::vector<LngAccel>> tables;
  for (const LngAccel& e : source.accelerators) {
    if (e.key == 0 || (e.flags & ~LANG_ACCEL_ALL_FLAGS)) return Fail(error, "an accelerator without a key");
    tables[e.table].push_back(e);
  }
  // Summed in 64 bits and checked before out is touched, so a refused source leaves out as it was.
  const u64 total = LANG_LIB_HEADER_SIZE + messages.size() * LANG_LIB_MESSAGE_SIZE +
                    tables.size() * LANG_LIB_TABLE_SIZE + source.accelerators.size() * LANG_LIB_ENTRY_SIZE + text.size();
  if (total > LANG_LIB_MAX_FILE_SIZE) return Fail(error, "the library would be too large");

  std::vector<u8>& o = *out;
  o.clear();
  o.reserve(static_cast<std::size_t>(total));
  for (u8 b : LANG_LIB_MAGIC) o.push_back(b);
  Put16(o, LANG_LIB_VERSION);
  Put16(o, LANG_LIB_HEADER_SIZE);
  Put32(o, static_cast<u32>(messages.size()));
  Put32(o, static_cast<u32>(tables.size()));
  Put32(o, static_cast<u32>(source.accelerators.size()));
  Put32(o, static_cast<u32>(text.size()));
  // The texts carry no terminators, just an offset and a length: "Yes" followed by "No" gets
  // offsets 0 and 3 and lengths 3 and 2.
  u32 offset = 0;
  for (const LngMessage& m : messages) {
    Put32(o, m.id);
    Put32(o, offset);
    Put32(o, static_cast<u32>(m.text.size()));
    offset += static_cast<u32>(m.text.size());
  }
  // first counts entries, not bytes: a table of 2 entries and then one of 1 start at 0 and 2. This
  // holds because the entries below are written in the same map order.
  u32 first = 0;
  for (const auto& [id, entries] : tables) {
    Put32(o, id);
    Put32(o, first);
    Put32(o, static_cast<u32>(entries.size()));
    first += static_cast<u32>(entries.size());
  }
  for (const auto& [id, entries] : tables) {
    for (const LngAccel& e : entries) {
      Put16(o, e.flags);
      Put16(o, e.key);
      Put16(o, e.command);
      // A zero word fills the entry up to eight bytes.
      Put16(o, 0);
    }
  }
  o.insert(o.end(), text.begin(), text.end());
  return true;
}

namespace {
fs::path LanguageSource(const std::string& dataDir) { return fs::path(dataDir) / "lng" / "Vq.lng.txt"; }
}  // namespace

std::string LanguageLibraryName(const std::string& dataDir) {
  return fs::exists(LanguageSource(dataDir)) ? "Vq.LNG" : "";
}

bool WriteLanguageLibrary(const std::string& dataDir, const std::string& outDir, std::string* error) {
  const fs::path source = LanguageSource(dataDir);
  const std::string name = LanguageLibraryName(dataDir);
  if (name.empty()) return true;
  std::ifstream in(source, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + source.string());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LngSource parsed;
  std::vector<u8> bytes;
  // The parser's or builder's reason is put behind the file name, so error must point to a string
  // here.
  if (!ParseLngSource(text, &parsed, error) || !BuildLng(parsed, &bytes, error))
    return Fail(error, source.string() + ": " + *error);
  const fs::path target = fs::path(outDir) / name;
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test after it also catches a write that fails this late, as
  // well as a file that never opened.
  file.close();
  if (!file) return Fail(error, "cannot write " + target.string());
  return true;
}

}  // namespace vqdata
