// A fixed-size server message under construction: zeroed, its id in place,
// fields stored little-endian at a layout's offsets, appended whole.
#pragma once

#include "Platform/PlatTypes.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/SCmd.h"

template <typename L>
struct SCmdFixedMsg {
  u8 b[L::kSize] = {};
  explicit SCmdFixedMsg(u8 id) { b[0] = id; }
  void U8(u32 at, u32 v) { b[at] = static_cast<u8>(v); }
  void U16(u32 at, u32 v) { KStore16(b + at, static_cast<u16>(v)); }
  void U32(u32 at, u32 v) { KStore32(b + at, v); }
  void Send(ClientRecord* client) const { SCmdAppendToClient(client, b, L::kSize); }
};
