// The language resource library ("Vq.LNG") from its text source.
//
// Source: one item a line, fields separated by tabs; '#' starts a comment
// line, empty lines are skipped.
//   message<TAB>ID<TAB>TEXT           TEXT with the escapes \n, \t, \\ (backslash)
//   accel<TAB>TABLE<TAB>KEY<TAB>FLAGS<TAB>COMMAND
// Numbers are decimal or 0x hexadecimal. KEY is a number (a virtual-key
// number with "virt") or one character in single quotes. FLAGS is "-" or a
// comma list of virt, shift, ctrl, alt and noinvert.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

struct LngMessage {
  u32 id;
  std::string text;  // bytes as shown, escapes resolved
};

struct LngAccel {
  u32 table;
  u16 flags;
  u16 key;
  u16 command;
};

struct LngSource {
  std::vector<LngMessage> messages;
  std::vector<LngAccel> accelerators;  // in source order within each table
};

bool ParseLngSource(const std::string& source, LngSource* out, std::string* error);
// Message ids must be unique and texts non-empty without NUL bytes; entries
// keep their source order inside each table, tables go by resource id.
bool BuildLng(const LngSource& source, std::vector<u8>* out, std::string* error);
// data/lng/Vq.lng.txt -> OUTDIR/Vq.LNG, beside the archives; nothing without
// a source.
bool WriteLanguageLibrary(const std::string& dataDir, const std::string& outDir, std::string* error);
// The name of the file WriteLanguageLibrary writes for dataDir ("" for none).
std::string LanguageLibraryName(const std::string& dataDir);

}  // namespace vqdata
