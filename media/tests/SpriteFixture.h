// Unit graphics for the sprite cache's tests: contexts, cel and animation
// files whose frames name their place, and a root that serves them as loose
// files to a started cache under a clock the test moves.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "VqTest.h"
#include "media/VqCMPCel.h"

namespace spritetest {

using Bytes = std::vector<u8>;

// Frame offsets say where a frame stands: x = file direction + kDirectionMark, y = frame.
inline constexpr i32 kDirectionMark = 100;

u32 Token(const char* text);
// The player graphic AM HD LIT NU HTH ("DATA\GLOBAL\CHARS\AM\HD\AMHDLITNUHTH").
CelContext Player(u32 mode, u32 direction, u8 unitFlags = 0);
// A monster graphic of the unit token ("DATA\GLOBAL\MONSTERS\<unit>\TR\<unit>TRLITNUHTH").
CelContext Monster(const char* unit, u32 classId, u32 mode, u32 direction);
// An item on the ground ("DATA\GLOBAL\items\<name>.vc6", modes 3 and 4).
CelContext Item(const char* name, u32 classId, u32 direction, u32 mode = 3);

// directions x frames frames of w x h pixels of one colour.
Bytes CelFile(u32 directions, u32 frames, u32 w = 4, u32 h = 4);
Bytes VccFile(u32 directions, u32 frames, u32 w = 4, u32 h = 4);
// The bytes a group load of the whole file reads: from the first frame on.
u32 CelFrameBytes(const Bytes& cel);

// A started cache over a fresh root: loose files, a background loader, the
// clock at a fixed tick until moved. Stops everything again.
class SpriteRoot : public vqtest::TempRoot {
 public:
  explicit SpriteRoot(u32 limit = 8388608, u32 available = 128u << 20);
  ~SpriteRoot();
  // Writes a file under its game path.
  void Put(const std::string& gamePath, const Bytes& bytes) const;
  static void Advance(u32 ms);
};

}  // namespace spritetest
