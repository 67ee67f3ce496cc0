// The probe of the item record: one item written from options, a record read
// back as "name value" lines, random items of every kit row through save and
// message forms, the damaged records the reader must refuse, and the reader
// driven by arbitrary bytes. Shared with the tests and the fuzz target; it
// needs the data tables loaded.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct ItemEncodeOptions {
  std::string code = "rin";
  i32 quality = 2;
  bool identified = false;
  i32 mode = 0;
  i32 x = 0, y = 0;
  bool message = false;
  i32 itemVersion = 100;  // the item's own version field
  i32 durability = 0;     // armour and weapons: current and maximum durability
};
// The record of an item made from the options; false for an unknown code.
bool ItemEncode(const ItemEncodeOptions& o, std::vector<u8>* out, std::string* why);

// The record in the layout of the older format version (72 to 96), for
// showing the reader: items of quality 1 to 3 without typed quality fields,
// sockets or stat lists, written as that version stored them; false with the
// reason for another.
bool ItemEncodeOldLayout(const ItemEncodeOptions& o, u32 version, std::vector<u8>* out, std::string* why);

// "name value" lines of the item the record rebuilds, read at the format
// version; false with the reason when the reader refuses it.
bool ItemDecodeLines(const std::vector<u8>& bytes, bool message, i32 version, std::string* out, std::string* why);

// Save-form records of count random items (seeded), for fuzz seeds.
std::vector<std::vector<u8>> ItemRandomRecords(u32 seed, i32 count, bool message);

// Named damaged records made from good ones.
std::vector<std::pair<std::string, std::vector<u8>>> ItemBrokenRecords();

// count random items of every kit row written, read and written again; false
// with the first difference.
bool ItemRoundTrip(u32 seed, i32 count, std::string* why);

// Reads the bytes after the first in both forms and as a summary, as data of
// format version 72 + (first byte mod 25); false when a property of the
// reader does not hold.
bool ItemReaderBytes(const u8* data, std::size_t size, std::string* why);

}  // namespace vqrules

namespace vqrules {

// The item-encode, item-decode and item-roundtrip subcommands of vqrules over
// the data folder dir; the exit status.
int ItemStreamCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args);

}  // namespace vqrules
