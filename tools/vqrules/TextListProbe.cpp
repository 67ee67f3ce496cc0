/*
 * Builds one text list from command-line options and prints it as a single line. TextListCommand
 * turns the arguments into a TextListOptions, stopping at the first bad one, and TextListLine then
 * allocates the list, applies the options and frees it. The order of options on the command line
 * does not decide the order of the steps: "--remove 5 --add 5" still adds before it removes. No
 * data tables are loaded.
 */
#include "TextListProbe.h"

#include <cstdio>
#include <cstring>

#include "VqCommon/Text/Text.h"
#include "tools/ToolArgs.h"

namespace vqrules {

namespace {

int Fail(const std::string& why) { return toolargs::Fail("vqrules", "textlist: " + why + " (vqrules --help)"); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Without a colon the find result is npos, so the whole text is the id and the kind stays 0: "7"
// gives {7, 0}, "7:2" gives {7, 2}.
bool ParseEntry(const std::string& text, std::pair<u16, u32>* out) {
  const std::size_t colon = text.find(':');
  long long id = 0, kind = 0;
  if (!toolargs::Number(text.substr(0, colon), 0, 0xFFFF, &id)) return false;
  if (colon != std::string::npos && !toolargs::Number(text.substr(colon + 1), 0, 0xFFFFFFFFll, &kind)) return false;
  *out = {static_cast<u16>(id), static_cast<u32>(kind)};
  return true;
}

}  // namespace

bool ParseFlatHex(const std::string& text, std::vector<u8>* bytes, std::string* why) {
  bytes->clear();
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    const int hi = HexDigit(c);
    // The two digits of a byte must be adjacent: "0 3" fails at character 1, and a lone last digit
    // fails because the missing one counts as -1.
    const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0) {
      *why = "--import takes hex bytes (\"03 00 ...\"); bad text at character " + std::to_string(i + 1);
      return false;
    }
    // Checked before the push, so the vector never grows past the flat form's size.
    if (bytes->size() == TEXT_MSG_LIST_BYTES) {
      *why = "--import takes " + std::to_string(TEXT_MSG_LIST_BYTES) + " bytes; more were given";
      return false;
    }
    bytes->push_back(static_cast<u8>(hi << 4 | lo));
    i += 2;
  }
  if (bytes->size() != TEXT_MSG_LIST_BYTES) {
    *why = "--import takes " + std::to_string(TEXT_MSG_LIST_BYTES) + " bytes; " + std::to_string(bytes->size()) +
           " were given";
    return false;
  }
  return true;
}

std::string TextListLine(const TextListOptions& o) {
  TextList* list = TextAllocList(nullptr);
  TextMsgList flat{};
  if (o.import) {
    // Copies a full flat form, so o.flat must hold that many bytes; ParseFlatHex guarantees it for
    // the command, and other callers must see to it themselves.
    std::memcpy(flat.abBytes, o.flat.data(), sizeof(flat.abBytes));
    TextImportList(list, &flat);
  }
  for (const auto& [id, kind] : o.add) TextAddNode(list, id, kind);
  for (u16 id : o.remove) TextRemoveNode(list, id);
  if (o.sort) TextSortList(list);
  std::string out;
  if (o.exportFlat) {
    TextExportList(list, &flat);
    char hex[4];
    for (u8 b : flat.abBytes) {
      std::snprintf(hex, sizeof(hex), "%02x", b);
      if (!out.empty()) out += ' ';
      out += hex;
    }
  } else {
    for (const TextListNode* n = list->pFirst; n; n = n->pNext) {
      if (!out.empty()) out += ' ';
      out += std::to_string(n->wMessageId);
    }
  }
  TextFreeList(list);
  // An empty list without --export prints just the newline.
  return out + "\n";
}

int TextListCommand(const std::vector<std::string>& args) {
  TextListOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    std::string why;
    if (args[i] == "--import" && more) {
      if (o.import) return Fail("--import is given once");
      if (!ParseFlatHex(args[++i], &o.flat, &why)) return Fail(why);
      o.import = true;
    } else if (args[i] == "--add" && more) {
      const std::string list = args[++i];
      std::size_t start = 0;
      // k runs one past the end so that the last entry is closed like one before a comma: "5,7:2"
      // yields "5" at k = 1 and "7:2" at k = 5.
      for (std::size_t k = 0; k <= list.size(); ++k) {
        if (k < list.size() && list[k] != ',') continue;
        std::pair<u16, u32> e;
        if (!ParseEntry(list.substr(start, k - start), &e))
          return Fail("--add takes ID[:KIND],... (ID 0-65535, KIND 0-4294967295)");
        o.add.push_back(e);
        start = k + 1;
      }
    } else if (args[i] == "--remove" && more) {
      long long id = 0;
      if (!toolargs::Number(args[++i], 0, 0xFFFF, &id)) return Fail("--remove takes an id 0-65535");
      o.remove.push_back(static_cast<u16>(id));
    } else if (args[i] == "--sort") {
      o.sort = true;
    } else if (args[i] == "--export") {
      o.exportFlat = true;
    } else {
      return Fail("unknown option " + args[i]);
    }
  }
  std::fputs(TextListLine(o).c_str(), stdout);
  return 0;
}

}  // namespace vqrules
