// The skill panels' world: the panel kit with the panels loaded, the game's
// input tables on the window, the requests sent caught, and a controlled
// Amazon with a skill list; input goes through the window's queue.
#pragma once

#include "UIPanelKit.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PlatInput.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/spellsel.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqWin/Src/VqWinFont.h"

namespace vqtest {

// A UTF-16 text as ASCII, other characters as {N}: readable in failures.
inline std::string U8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x80) out += static_cast<char>(c);
    else out += "{" + std::to_string(static_cast<u32>(c)) + "}";
  }
  return out;
}

// The kit's description row whose first line reads two different formulas
// (ln12 gives A and ln34 gives B at every level); -1 when it has none.
inline i32 TwoFormulaDescRow() {
  for (i32 r = 0; r < sgtDataTables.nNumSkillDesc; ++r) {
    const SkillDescRecord& d = sgtDataTables.ptSkillDesc[r];
    if (d.nLineKind[0] == 5 && d.nCalcA[0] != d.nCalcB[0]) return r;
  }
  return -1;
}

inline std::vector<std::vector<u8>> gSkillSent;
inline u32 SkillCatch(const u8* bytes, u32 length) {
  gSkillSent.emplace_back(bytes, bytes + length);
  return length;
}

// A request as "ID FIRST SECOND" in hex, the two words of a 9-byte message.
inline std::vector<std::string> Taken() {
  std::vector<std::string> out;
  for (const std::vector<u8>& m : gSkillSent) {
    char line[40];
    if (m.size() == 9)
      std::snprintf(line, sizeof(line), "%02x %08x %08x", m[0], KLoad32(m.data() + 1), KLoad32(m.data() + 5));
    else
      std::snprintf(line, sizeof(line), "%02x", m[0]);
    out.push_back(line);
  }
  gSkillSent.clear();
  return out;
}

inline std::string Req(u8 id, u32 a, u32 b) {
  char line[40];
  std::snprintf(line, sizeof(line), "%02x %08x %08x", id, a, b);
  return line;
}

class SkillPanelKit : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqGfxSetResolution(0, 1);
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    VqWinInitFonts();
    ClientSetTransportSend(SkillCatch);
    SendResetLastMessage();
    gSkillSent.clear();
    m_player.dwUnitId = 1;
    m_player.dwClassId = 0;
    m_player.pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    UIPanelsLoad();
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    UIPlayerPanelsFree();
    UIPanelsFree();
    VqWinFreeFonts();
    UnregisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    ClientSetTransportSend(nullptr);
    SkillsFreeList(&m_player);
    UIPanelKit::TearDown();
  }
  // The first skill whose description is that row of the table, not passive.
  static i32 SkillOfDesc(i32 descRow) {
    for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
      const SkillsRecord* row = DataTablesGetSkillsRecord(s);
      if (row && row->nSkilldesc == descRow && !SkillsRowHasFlag(row, 4)) return s;
    }
    ADD_FAILURE() << "no skill describes row " << descRow;
    return 0;
  }
  // Puts the skill in the popup's row (and pool), the row kept for the test.
  i32 Learn(i32 descRow, u8 listRow, u8 pool = 0) {
    SkillDescRecord* d = &sgtDataTables.ptSkillDesc[descRow];
    m_kept.emplace_back(new vqtest::KeptRow<SkillDescRecord>);
    m_kept.back()->Keep(d);
    d->nListRow = listRow;
    d->nListPool = pool;
    const i32 skill = SkillOfDesc(descRow);
    SkillsAddSkill(&m_player, skill);
    return skill;
  }
  void Post(u32 message, i32 x, i32 y, PlatWParam wparam = 0) {
    PlatPostMessage(m_window, message, wparam, static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    Pump();
  }
  void Pump() {
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void Key(u32 vk) {
    PlatPostMessage(m_window, PLAT_WM_KEYDOWN, vk, 1);
    Pump();
    PlatPostMessage(m_window, PLAT_WM_KEYUP, vk, static_cast<PlatLParam>(0xC0000001u));
    Pump();
    Advance(250);  // past the repeat guard of identical requests
  }
  void Click(i32 x, i32 y) {
    ClientSetMousePos(x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
    Advance(250);
  }
  // Opens the popup for a hand and draws one frame with the pointer there.
  void Show(u32 left, i32 mx = 0, i32 my = 0) {
    if (!GetUIState(UIStateSkillSelect)) SetUIState(UIStateSkillSelect, 0, 0);
    SkillSelectSetLeftSide(left);
    ClientSetMousePos(mx, my);
    DrawUI(nullptr);
  }
  // The entries as "SKILL@X,Y".
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (u32 i = 0; i < SkillSelectGetEntryCount(); ++i) {
      const SkillSelectEntry* e = SkillSelectGetEntry(i);
      out.push_back(std::to_string(e->skill) + "@" + std::to_string(e->x) + "," + std::to_string(e->y));
    }
    return out;
  }
  static std::string At(i32 skill, i32 x, i32 y) {
    return std::to_string(skill) + "@" + std::to_string(x) + "," + std::to_string(y);
  }
  // The recoloured draws of a picture: "FRAME X Y", with " COLOUR" when asked.
  static std::vector<std::string> Recolored(const std::string& name, bool colour = false) {
    std::vector<std::string> out;
    const std::string key = "DrawImageRecolored cel:" + name + "#";
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      u32 frame = 0, light = 0, blend = 0, table = 0;
      i32 x = 0, y = 0;
      if (line.rfind(key, 0) != 0 ||
          std::sscanf(line.c_str() + key.size(), "%u %d %d %u %u %u", &frame, &x, &y, &light, &blend, &table) != 6)
        continue;
      out.push_back(std::to_string(frame) + " " + std::to_string(x) + " " + std::to_string(y) +
                    (colour ? " " + std::to_string(table) : ""));
    }
    return out;
  }
  i32 Right() { return SkillsGetSkillId(UnitGetRightSkill(&m_player)); }
  std::vector<std::unique_ptr<vqtest::KeptRow<SkillDescRecord>>> m_kept;
};

}  // namespace vqtest
