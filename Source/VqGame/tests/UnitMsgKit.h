// Two players in town rooms, each with its own client, and the tools of the
// tests of what a unit tells clients: the messages a client got, stat rows
// and state flags changed for one test (put back after), and a reader of the
// state streams that follows the client's rule.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "net/SRC/VqNet.h"

namespace srvtest {

class UnitMsgKit : public UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    for (u32 i = 0; i < 2; ++i) {
      m_players[i] = New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
      ASSERT_NE(m_players[i], nullptr);
      m_clients[i] = ClientCreate(m_game, 2 + i, 0, i ? "b" : "a", "");
      ASSERT_NE(m_clients[i], nullptr);
      UnitGetPlayerData(m_players[i])->pClient = m_clients[i];
      ClientSetPlayerUnit(m_clients[i], m_players[i]);
      // What the players were made with is no change of the tests' frames.
      SUnitClearChanges(m_game, m_players[i]);
    }
  }
  void TearDown() override {
    // Backwards: a row changed twice gets its first saved copy back.
    for (auto it = m_statRows.rbegin(); it != m_statRows.rend(); ++it) *it->first = it->second;
    for (auto it = m_groupWords.rbegin(); it != m_groupWords.rend(); ++it) *it->first = it->second;
    for (u32 i = 0; i < 2; ++i) {
      if (!m_clients[i]) continue;
      UnitGetPlayerData(m_players[i])->pClient = nullptr;
      ClientQueueFreeAll(m_clients[i]);
      ClientUnlinkAndFree(m_game, m_clients[i]);
    }
    UnitKit::TearDown();
  }

  // The messages queued for client i, each as its bytes.
  std::vector<std::vector<u8>> Sent(u32 i) {
    std::vector<u8> all;
    for (ClientMessageBlock* b = ClientQueueGetHead(m_clients[i]); b; b = b->pNext)
      all.insert(all.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(m_clients[i]);
    std::vector<std::vector<u8>> out;
    for (size_t at = 0; at < all.size();) {
      u32 size = 0;
      if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) {
        ADD_FAILURE() << "uncut bytes";
        break;
      }
      out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + size));
      at += size;
    }
    return out;
  }
  // Their ids as two hex digits each.
  std::vector<std::string> Ids(u32 i) {
    std::vector<std::string> ids;
    for (const auto& m : Sent(i)) ids.push_back(Hex({m[0]}));
    return ids;
  }
  static std::string Hex(const std::vector<u8>& m) {
    std::string s;
    for (u8 c : m) {
      char h[4];
      std::snprintf(h, sizeof(h), "%s%02x", s.empty() ? "" : " ", c);
      s += h;
    }
    return s;
  }

  // A stat row with these send widths and signedness.
  void SendStat(i32 stat, u8 bits, u8 paramBits = 0, bool isSigned = false) {
    ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
    ASSERT_NE(row, nullptr);
    m_statRows.emplace_back(row, *row);
    row->nSendBits = bits;
    row->nSendParamBits = paramBits;
    if (isSigned) row->dwFlags |= STAT_FLAG_SIGNED;
    else row->dwFlags &= ~STAT_FLAG_SIGNED;
  }
  // Gives a state one of the states table's flags, or takes it away.
  void StateFlag(i32 flag, i32 state, bool on) {
    u32* word = &sgtDataTables.pStatesWithFlag[flag][state >> 5];
    m_groupWords.emplace_back(word, *word);
    if (on) *word |= 1u << (state & 31);
    else *word &= ~(1u << (state & 31));
  }
  // The unit in the state, with a stat list of the state holding these
  // {stat, layer, value} entries.
  struct Entry {
    i32 stat, layer, value;
    bool operator==(const Entry& o) const { return stat == o.stat && layer == o.layer && value == o.value; }
  };
  StatList* InState(Unit* unit, i32 state, const std::vector<Entry>& entries) {
    StatList* list = StatsAllocList(unit->pMemPool, 0, 0, UnitGetType(unit), UnitGetId(unit), __FILE__, __LINE__);
    StatsListSetState(list, state);
    for (const Entry& e : entries) StatsListSetStatValue(list, e.stat, e.value, e.layer);
    StatsListLinkToUnit(unit, list, 1);
    UnitSetState(unit, state, 1);
    return list;
  }

  // A state stream's stat entries, read as the client reads them.
  static std::vector<Entry> ReadEntries(BitBuffer* b) {
    std::vector<Entry> out;
    for (;;) {
      const i32 stat = static_cast<i32>(BitBufferReadUnsigned(b, 9));
      const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
      if (stat == 511 || !row || !row->nSendBits || b->bOverflow) break;
      Entry e{stat, 0, 0};
      if (row->nSendParamBits) e.layer = BitBufferReadSigned(b, row->nSendParamBits);
      e.value = row->nSendBits < 32 && (row->dwFlags & STAT_FLAG_SIGNED)
                    ? BitBufferReadSigned(b, row->nSendBits)
                    : static_cast<i32>(BitBufferReadUnsigned(b, row->nSendBits));
      out.push_back(e);
    }
    return out;
  }
  struct StateRead {
    i32 state;
    bool stats;
    std::vector<Entry> entries;
  };
  // The states of a 0xAA message.
  static std::vector<StateRead> ReadAllStates(std::vector<u8> m) {
    EXPECT_EQ(m[0], 0xAA);
    EXPECT_EQ(m[6], m.size());
    BitBuffer b;
    BitBufferInit(&b, m.data() + 7, static_cast<i32>(m.size() - 7));
    std::vector<StateRead> out;
    for (;;) {
      const i32 state = static_cast<i32>(BitBufferReadUnsigned(&b, 8));
      if (state == 255 || b.bOverflow) break;
      StateRead r{state, BitBufferReadUnsigned(&b, 1) != 0, {}};
      if (r.stats) r.entries = ReadEntries(&b);
      out.push_back(r);
    }
    EXPECT_FALSE(b.bOverflow);
    return out;
  }

  Unit* m_players[2] = {};
  ClientRecord* m_clients[2] = {};
  std::vector<std::pair<ItemStatCostRecord*, ItemStatCostRecord>> m_statRows;
  std::vector<std::pair<u32*, u32>> m_groupWords;
};

}  // namespace srvtest
