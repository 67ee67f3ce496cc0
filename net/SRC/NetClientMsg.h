// Layouts of the client-to-server messages: the client's senders write and
// the server's dispatcher reads through these offsets (from the id byte) and
// sizes, little-endian, so both ends agree in one place. Each fixed kSize
// equals the transport's size table for the ids that use it.
#pragma once

#include "Platform/PlatTypes.h"

// The families of fixed layouts: u16 (W) and u32 (D) fields after the id.
struct NetCMsgB {
  static constexpr u32 kSize = 1;
};
struct NetCMsgW {
  static constexpr u32 kA = 1, kSize = 3;
};
struct NetCMsgWW {
  static constexpr u32 kA = 1, kB = 3, kSize = 5;
};
struct NetCMsgWWW {
  static constexpr u32 kA = 1, kB = 3, kC = 5, kSize = 7;
};
struct NetCMsgD {
  static constexpr u32 kA = 1, kSize = 5;
};
struct NetCMsgDD {
  static constexpr u32 kA = 1, kB = 5, kSize = 9;
};
struct NetCMsgDDD {
  static constexpr u32 kA = 1, kB = 5, kC = 9, kSize = 13;
};
struct NetCMsgDDDD {
  static constexpr u32 kA = 1, kB = 5, kC = 9, kD = 13, kSize = 17;
};

struct NetCMsgRosterButton {  // 0x5D
  static constexpr u8 kId = 0x5D;
  static constexpr u32 kButton = 1, kFlag = 2, kPlayerId = 3, kSize = 7;
};
struct NetCMsgRosterAction {  // 0x5E
  static constexpr u8 kId = 0x5E;
  static constexpr u32 kAction = 1, kUnitId = 2, kSize = 6;
};
// 0x14, 0x15: two bytes, the text and its end, the name and its end (or one
// end alone), then an empty third text.
struct NetCMsgChat {
  static constexpr u8 kId = 0x14, kWhisperId = 0x15;
  static constexpr u32 kByte1 = 1, kByte2 = 2, kText = 3;
  static constexpr u32 kTextMax = 255, kNameMax = 15;
  static constexpr u32 kMaxSize = 3 + (kTextMax + 1) + (kNameMax + 1) + 1;
};

// Connection messages.
struct NetCMsgCreate {  // 0x67
  static constexpr u8 kId = 0x67;
  static constexpr u32 kGameName = 1, kKind = 17, kClass = 18, kOption1 = 19, kDifficulty = 20, kCharName = 21,
                       kArena = 37, kFlags = 39, kOption2 = 43, kOption3 = 44, kLanguage = 45, kSize = 46;
};
struct NetCMsgJoin {  // 0x68
  static constexpr u8 kId = 0x68;
  static constexpr u32 kToken = 1, kGameId = 5, kClass = 7, kVersion = 8, kEdition = 12, kBuild = 16, kLanguage = 20,
                       kCharName = 21, kSize = 37;
};
enum : u8 {
  NET_CMSG_LEAVE = 0x69,        // the id alone
  NET_CMSG_SHORT_REPLY = 0x6B,  // the id alone: the answer to server message 0x02
};
// 0x6C: one chunk of the save file, n = 0-255 data bytes and one pad byte.
struct NetCMsgSaveChunk {
  static constexpr u8 kId = 0x6C;
  static constexpr u32 kLength = 1, kTotal = 2, kData = 6, kDataMax = 255;
  static constexpr u32 SizeOf(u32 n) { return 7 + n; }
};

// Which fixed layout each game-message id is sent with (0: no client sends
// the id that way). The chat ids, the roster ids and the connection ids have
// their own layouts above.
enum class NetCMsgFamily : u8 { kNone, kB, kW, kWW, kWWW, kD, kDD, kDDD, kDDDD, kChat, kRosterButton, kRosterAction };

constexpr NetCMsgFamily NetClientMessageFamily(u8 id) {
  using F = NetCMsgFamily;
  switch (id) {
    // Movement and skills: a point (WW) or a target unit (DD).
    case 0x01: case 0x03: case 0x05: case 0x08: case 0x0C: case 0x0F: case 0x5F:
      return F::kWW;
    case 0x02: case 0x04: case 0x06: case 0x07: case 0x09: case 0x0A: case 0x0D: case 0x0E: case 0x10: case 0x11:
    case 0x13: case 0x1A: case 0x1B: case 0x1D: case 0x1E: case 0x21: case 0x23: case 0x27: case 0x28: case 0x29:
    case 0x2A: case 0x2F: case 0x30: case 0x31: case 0x36: case 0x3C: case 0x49: case 0x4B: case 0x50: case 0x51:
      return F::kDD;
    case 0x14: case 0x15:
      return F::kChat;
    case 0x16: case 0x20: case 0x26: case 0x38:
      return F::kDDD;
    case 0x17: case 0x19: case 0x24: case 0x34: case 0x37: case 0x3D: case 0x3E: case 0x4C: case 0x62: case 0x63:
      return F::kD;
    case 0x18: case 0x32: case 0x33: case 0x44: case 0x59:
      return F::kDDDD;
    case 0x1C: case 0x3A: case 0x3B: case 0x3F: case 0x4D: case 0x58: case 0x61:
      return F::kW;
    case 0x40: case 0x41: case 0x48: case 0x53: case 0x54: case 0x60:
      return F::kB;
    case 0x4F:
      return F::kWWW;
    case NetCMsgRosterButton::kId:
      return F::kRosterButton;
    case NetCMsgRosterAction::kId:
      return F::kRosterAction;
    default:
      return F::kNone;
  }
}

// The fixed size of a family, 0 for none and for the chat's variable one.
constexpr u32 NetClientFamilySize(NetCMsgFamily family) {
  using F = NetCMsgFamily;
  switch (family) {
    case F::kB: return NetCMsgB::kSize;
    case F::kW: return NetCMsgW::kSize;
    case F::kWW: return NetCMsgWW::kSize;
    case F::kWWW: return NetCMsgWWW::kSize;
    case F::kD: return NetCMsgD::kSize;
    case F::kDD: return NetCMsgDD::kSize;
    case F::kDDD: return NetCMsgDDD::kSize;
    case F::kDDDD: return NetCMsgDDDD::kSize;
    case F::kRosterButton: return NetCMsgRosterButton::kSize;
    case F::kRosterAction: return NetCMsgRosterAction::kSize;
    default: return 0;
  }
}
