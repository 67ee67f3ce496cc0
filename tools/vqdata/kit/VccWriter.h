// The kit's animation files (".vcc"): frames cut into the decoder's cells,
// each cell a colour entry of up to four colours chosen as cheaply as the
// streams allow, equal cells where a cell repeats; see data/README.md.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "media/VqCMPVcc.h"

namespace vqdata {

struct CelSource;

// A bit stream written least significant bit first.
struct VccBits {
  std::vector<u8> bytes;
  u64 bits = 0;
  void Put(u32 value, u32 n);
  void Append(const VccBits& other);
  void Align();
};

// A direction as its stream lays it out, for the encoder and for fixtures
// made by hand: frame headers, optional bytes, stream sizes (taken from the
// streams), the colour key, then the streams back to back.
struct VccDirectionParts {
  u32 decodedSize = 0;
  u32 flags = 0;
  u32 widthCodes[VCC_FIELD_COUNT] = {};
  std::vector<VccFrameInfo> frames;
  std::vector<u8> optional;  // every frame's optional bytes, frame after frame
  u32 colorKey[8] = {};
  VccBits equal, mask, type, raw, code;
};
std::vector<u8> AssembleVccDirection(const VccDirectionParts& parts, u64* codeStartBit = nullptr);
// The smallest width code holding every value (signed ones as two's complement).
u32 VccWidthCode(const std::vector<i64>& values, bool isSigned);
// A file of directions with frames frames each.
std::vector<u8> AssembleVccFile(u32 version, u32 fileFlags, u32 frames, const std::vector<std::vector<u8>>& directions);

// One frame to encode, top row first.
struct VccFrameSource {
  u32 variable0 = 0;
  u32 width = 0, height = 0;
  i32 offsetX = 0, offsetY = 0;
  u32 topDown = 0;
  std::vector<u8> pixels;
  std::vector<u8> optional;
};

enum class VccValues { Codes, Raw, Cheapest };

struct VccOptions {
  u32 flags = VCC_EQUAL_CELLS;
  VccValues values = VccValues::Codes;
  bool checkLimits = true;  // refuse what the decoder's storage cannot take
};

struct VccEncodeStats {
  u32 reducedCells = 0;  // cells of more than four colours, reduced to their four commonest
  u64 codeStartBit = 0;
  u32 bytes = 0;
};

bool EncodeVccDirection(const std::vector<VccFrameSource>& frames, const VccOptions& options, std::vector<u8>* out,
                        VccEncodeStats* stats, std::string* why);
bool BuildVccFile(const std::vector<std::vector<VccFrameSource>>& directions, const VccOptions& options,
                  std::vector<u8>* file, std::vector<VccEncodeStats>* stats, std::string* why);

// The file directions of a cel source as "cel make" lays them out (file
// direction d holds the frames of the sector it maps to).
std::vector<std::vector<VccFrameSource>> VccFramesOfCel(const CelSource& source);
// "raw" (flags 3, every entry raw) or "codes" (flags 2: pixel-code
// increments and equal cells).
bool VccOptionsForCoding(const std::string& coding, VccOptions* options);
// Broken files for tests: "box" moves the last frame of direction 0 4000
// pixels right (a box past 120000 pixels), "cut" ends the file halfway
// through the last direction's pixel codes.
bool BuildVccFromCel(const CelSource& source, const VccOptions& options, const std::string& spoil,
                     std::vector<u8>* file, u32* reducedCells, std::string* why);

}  // namespace vqdata
