// The server's death notice in a running game: the line the player reads names
// the monster that killed them.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CrossSideGame.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/UI/text.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/PLAYER/PlrMsg.h"

namespace vqtest {
namespace {

constexpr i32 kHusk = 690;

// A null pointer converts as an empty string, and the output is bounded by the 1024-byte buffer.
std::string Utf8(const char16_t* s) {
  char out[1024];
  Unicode::toUtf(out, s ? s : u"", sizeof(out));
  return out;
}

// The history's lines, each message's lines joined.
std::vector<std::string> History() {
  std::vector<std::string> all;
  for (const TextMessage* m = TextGetHistory(); m; m = m->next) {
    // The pieces are joined with no separator, so a message split over several lines still
    // compares as one string.
    std::string line;
    for (u32 i = 0; i < m->lineCount; ++i) line += Utf8(m->lines[i]);
    all.push_back(line);
  }
  return all;
}

class PlayerDeathCrossSide : public CrossSideGame {};

TEST_F(PlayerDeathCrossSide, TheSlainLineNamesTheKillingMonsterOrNoOne) {
  std::string name;
  const bool sent = OnServer([&](KGAMEDATA* game, Unit* player) -> bool {
    if (!player) return false;
    name = UnitGetPlayerData(player)->szName;
    Unit* husk = MonsterSpawnNearUnit(game, player, kHusk, 1, 6, 0);
    if (!husk) return false;
    // Both forms are announced in one visit to the server: first with a killer, then with null for
    // a death that names no one.
    PlrMsgAnnounceDeath(game, player, husk);
    PlrMsgAnnounceDeath(game, player, nullptr);
    return true;
  });
  ASSERT_TRUE(sent);
  // Counted before the client steps, so both notices are still to be added: a count of 3 here must
  // become 5.
  const u32 before = TextGetHistoryCount();
  m_harness.Step(2);
  ASSERT_EQ(TextGetHistoryCount(), before + 2);
  const std::string husk = Utf8(StringTableGetString(3303));
  // Pins the looked-up name, so the match below cannot pass on an empty or different string.
  ASSERT_EQ(husk, "Husk");
  const std::vector<std::string> lines = History();
  // Contains ignores order and any older lines in the history.
  EXPECT_THAT(lines, ::testing::Contains(name + Utf8(StringTableGetString(3647)) + husk));
  EXPECT_THAT(lines, ::testing::Contains(name + Utf8(StringTableGetString(3649))));
}

}  // namespace
}  // namespace vqtest
