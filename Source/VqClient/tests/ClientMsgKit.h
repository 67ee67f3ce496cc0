// Shared by the client message tests: server messages built field by field,
// dispatched as the client's receive step does, over the sample kit's tables
// with a controlled player that has stats and skills.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"

namespace vqtest {

// Little-endian fields appended in order.
struct Msg {
  std::vector<u8> bytes;
  explicit Msg(u8 id) { bytes.push_back(id); }
  Msg& b(u32 v) {
    bytes.push_back(static_cast<u8>(v));
    return *this;
  }
  Msg& w(u32 v) { return b(v).b(v >> 8); }
  Msg& d(u32 v) { return w(v).w(v >> 16); }
  Msg& s(const char* text) {
    for (const char* c = text; *c; ++c) b(static_cast<u8>(*c));
    return b(0);
  }
  Msg& zeros(u32 n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // Pads or cuts to n bytes.
  Msg& to(u32 n) {
    bytes.resize(n, 0);
    return *this;
  }
  // Pads to the id's fixed length.
  Msg& fixed() { return to(static_cast<u32>(ServerMessageTable[bytes[0]].size)); }
  // From a buffer of exactly the message's size, so that a handler reading
  // past its message is caught.
  void send() const {
    std::unique_ptr<u8[]> exact(new u8[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    DispatchServerMessages(exact.get(), static_cast<i32>(bytes.size()));
  }
};

class ClientMsgKit : public WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientGameInit();
    m_player = MakeUnit(UNIT_PLAYER, 1);
    SetPlayerUnit(m_player);
    HandOverClear();
  }
  void TearDown() override {
    ClientShutdown();
    PlatTestClockEnable(false);
    HandOverClear();
  }
  // A server unit without a position, with a stat list and a skill list.
  static Unit* MakeUnit(u32 type, u32 id) {
    Unit* u = type == UNIT_PLAYER ? ClientCreatePlayer(id, 0, 0, 0, "Hero") : nullptr;
    if (!u) {
      u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
      u->eType = type;
      u->dwUnitId = id;
      EXPECT_EQ(ClientUnitTableInsert(u), 1);
    }
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    if (!u->pSkills) u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    return u;
  }
  static i32 Stat(Unit* u, i32 stat) { return StatsGetUnitStat(u, stat, 0); }
  // The lines given to the stand-ins since the last call, joined by " | ".
  static std::string Given() {
    std::string all;
    for (const std::string& l : HandOverLog()) all += (all.empty() ? "" : " | ") + l;
    HandOverClear();
    return all;
  }
  Unit* m_player = nullptr;
};

}  // namespace vqtest
