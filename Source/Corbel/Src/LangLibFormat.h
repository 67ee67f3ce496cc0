// The language resource library file: message texts by id and keyboard
// accelerator tables by resource id. Shared by the reader and the sample data
// kit's writer; every field is little-endian.
//
//   header (24 bytes)
//     0  magic "VQLN"
//     4  u16 version (1)
//     6  u16 header size (24)
//     8  u32 message count
//    12  u32 accelerator table count
//    16  u32 accelerator entry count (all tables)
//    20  u32 text bytes
//   message records (12 bytes each, ids strictly ascending)
//     id u32, text offset u32, text length u32 (inside the text area, no NUL)
//   table records (12 bytes each, resource ids strictly ascending)
//     resource id u32, first entry u32, entry count u32 (at least 1)
//   accelerator entries (8 bytes each)
//     flags u16 (LANG_ACCEL_* only), key u16 (not 0), command u16, reserved u16 (0)
//   text area
//
// The file is exactly that long.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u8 LANG_LIB_MAGIC[4] = {'V', 'Q', 'L', 'N'};
inline constexpr u16 LANG_LIB_VERSION = 1;
inline constexpr u32 LANG_LIB_HEADER_SIZE = 24;
inline constexpr u32 LANG_LIB_MESSAGE_SIZE = 12;
inline constexpr u32 LANG_LIB_TABLE_SIZE = 12;
inline constexpr u32 LANG_LIB_ENTRY_SIZE = 8;
// Larger files are refused before they are read.
inline constexpr u32 LANG_LIB_MAX_FILE_SIZE = 16u << 20;

// Accelerator flags, with the values of the system's accelerator records.
enum : u16 {
  LANG_ACCEL_VIRTKEY = 0x01,   // the key is a virtual-key number, else a character
  LANG_ACCEL_NOINVERT = 0x02,  // no menu highlight (kept, not used)
  LANG_ACCEL_SHIFT = 0x04,
  LANG_ACCEL_CONTROL = 0x08,
  LANG_ACCEL_ALT = 0x10,
  LANG_ACCEL_ALL_FLAGS = 0x1F,
};
