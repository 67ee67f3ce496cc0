// Bytes read as an item record over the sample data's tables: in the save and
// the message form, as data of a format version from 72 to 96, and as a
// summary. Whatever the bytes, the reader answers 0 or 1 as its error,
// consumes no more than it was given, refuses version 71, and the unit it
// filled writes again; nothing halts or touches memory it does not own.
//
// Input: one byte choosing the version (72 + byte mod 25), then one record
// (seeds: vqrules item-encode --random and --layout, behind such a byte).
#include <cstdint>
#include <cstdio>
#include <string>

#include "DataHost.h"
#include "ItemStreamProbe.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("item_reader");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 10)) return 0;
  std::string why;
  const bool ok = vqrules::ItemReaderBytes(data, size, &why);
  if (!ok) std::fprintf(stderr, "item_reader: %s\n", why.c_str());
  FuzzCheck(ok);
  return 0;
}
