// Bytes as a skill description row's 17 lines (types, texts and formulas at
// any offset, the description missile), a player holding the skill at a
// level, hot-key messages and the texts of the strings the lines read; then
// every popup at levels 0-25 and the hot keys: nothing halts, no formula is
// read past its code, no slot past the table, and every hover text the
// window keeps ends inside its 1023 characters.
//
// Input: byte 0 picks the skill, 1 the class, 2 the base level, 3 the
// number of 0x7B messages (low 3 bits); then 17 lines of 9 bytes (type,
// text a, text b, formula a, formula b as 16-bit words, formulas signed),
// 2 bytes of missile, 7 bytes per message (slot, skill word, owner); the
// rest texts separated by 0 bytes, text k for id kIds[k % count].
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/MsgItems.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/spellsel.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/ClientFuzzSession.h"

namespace {

const u16 kIds[] = {3994, 3995, 3997, 3998, 4000, 4001, 4184, 4187, 4227, 4228, 4252, 4253, 4254, 4256,
                    4257, 4262, 4267, 4268, 4269, 4270, 4272, 4275, 4278, 4286, 4288, 4294, 4309, 4322,
                    4365, 4369, 4370, 4371, 4372, 5382, 11022, 21248, 21252, 21253, 22306};
constexpr u32 kCount = sizeof(kIds) / sizeof(kIds[0]);
constexpr size_t kHead = 4, kLine = 9, kLines = NUM_SKILLDESC_LINES, kMessage = 7;

// Skills that have a description row, in table order.
std::vector<i32> DescribedSkills() {
  std::vector<i32> out;
  for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s)
    if (SkillsGetSkillDescRecord(s)) out.push_back(s);
  return out;
}

// The kept hover text ends inside the window's limit (or is cleared).
void CheckHover() {
  const char16_t* text = VqWinGetHoverText(nullptr, nullptr, nullptr, nullptr);
  u32 n = 0;
  while (n <= HOVER_TEXT_MAX && text[n]) ++n;
  if (n > HOVER_TEXT_MAX) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("skill_desc");
  VqWinInitFonts();
  std::atexit([] { VqWinFreeFonts(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t fixed = kHead + kLines * kLine + 2;
  if (size < fixed || size > 8192) return 0;
  static const std::vector<i32> skills = DescribedSkills();
  if (skills.empty()) std::abort();
  const i32 skill = skills[data[0] % skills.size()];
  SkillDescRecord* desc = SkillsGetSkillDescRecord(skill);
  const SkillDescRecord kept = *desc;
  for (size_t i = 0; i < kLines; ++i) {
    const u8* l = data + kHead + i * kLine;
    desc->nLineKind[i] = l[0];
    desc->wTextA[i] = KLoad16(l + 1);
    desc->wTextB[i] = KLoad16(l + 3);
    desc->nCalcA[i] = static_cast<i16>(KLoad16(l + 5));
    desc->nCalcB[i] = static_cast<i16>(KLoad16(l + 7));
  }
  desc->nDescMissile[0] = static_cast<i16>(KLoad16(data + kHead + kLines * kLine));
  size_t at = fixed;
  std::vector<std::vector<u8>> messages;
  for (u32 m = 0; m < (data[3] & 7u) && at + kMessage <= size; ++m, at += kMessage) {
    std::vector<u8> message{0x7B};
    message.insert(message.end(), data + at, data + at + kMessage);
    messages.push_back(message);
  }
  u32 k = 0;
  std::u16string text;
  for (; at < size; ++at) {
    if (data[at] == 0) {
      StringTableSetTestText(kIds[k++ % kCount], text.c_str());
      text.clear();
    } else {
      text += static_cast<char16_t>(data[at]);
    }
  }
  if (!text.empty()) StringTableSetTestText(kIds[k % kCount], text.c_str());

  Unit player{};
  player.eType = UNIT_PLAYER;
  player.dwUnitId = 1;
  player.dwClassId = data[1] % 8;
  StatsAllocUnitList(&player, 0, nullptr, nullptr, __FILE__, __LINE__);
  INVENTORYAlloc(nullptr, &player);
  player.pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  if (data[2] & 0x80) SkillsAddSkill(&player, skill);
  if (data[2] & 0x7F) SkillsSetLevel(&player, skill, data[2] & 0x3F, 0, 0, 0);

  SkillSelectLoad();
  for (i32 level = 0; level <= 25; ++level) {
    SkillDescShowTreeHover(&player, skill, level, 0, 100, 200);
    CheckHover();
    SkillDescShowLockedTreeHover(&player, skill, level, 0, 100, 200);
    CheckHover();
    SkillDescShowSelectHover(&player, skill, level, level & 1 ? level : 0, level & 1, 300, 400);
    CheckHover();
  }
  for (const std::vector<u8>& m : messages) ClientMsgHotkey(m.data());
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);

  SkillsFreeList(&player);
  INVENTORYFree(player.pInventory);
  StatsFreeUnitStats(&player);
  *desc = kept;
  StringTableClearTestTexts();
  return 0;
}
