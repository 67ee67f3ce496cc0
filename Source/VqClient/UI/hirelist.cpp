// The hire list: the candidates an NPC offers, the list dialog that shows
// them with their rolled numbers, and the hire request with its
// confirmation when the player has or had a hireling.
#include <cstdio>
#include <new>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/TextFormat.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/Stats/Stats.h"

namespace {

constexpr u8 kMsgHire = 0x36;
constexpr u32 kWidth = 490, kHeight = 350, kListHeight = 280, kRowGap = 6, kFont = 1;
// One past the last offer slot. As a row tag it marks a row with no candidate, which
// NpcHireOnSelect ignores.
constexpr u32 kNoRow = NPC_HIRE_OFFERS;
constexpr u16 kTitle = 3364, kNobody = 3365, kLife = 3366, kDefense = 3367, kLevel = 3368, kCost = 3369,
              kBack = 3400, kGap = 3995, kGrade = 3996, kAgainst = 3997, kMercenaryName = 1057,
              kMercenaryFallback = 11021;
constexpr i32 kGoldStat = 14, kStashGoldStat = 15;
constexpr i32 kSelectSound = 2;
constexpr u32 kLabelChars = 20;

NpcInteraction& Rec() { return *NpcMenuShopRecord(); }

std::u16string Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? std::u16string(s) : std::u16string();
}

std::u16string Label(u16 id) {
  std::u16string s = Str(id);
  if (s.size() > kLabelChars) s.resize(kLabelChars);
  return s;
}

// Pads to two places, so 7 becomes " 7". The value is printed as unsigned, and its longest form,
// ten digits, fits the buffer.
std::u16string Number(i32 value) {
  char b[16];
  std::snprintf(b, sizeof(b), "%2u", static_cast<u32>(value));
  return std::u16string(b, b + std::char_traits<char>::length(b));
}

// Before the view has a height, the screen height less 40 stands in for it: 600 gives 560.
void ScreenAndView(i32* width, i32* viewHeight) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  *width = w;
  *viewHeight = ViewGetHeight() > 0 ? ViewGetHeight() : h - 40;
}

// The candidate's numbers as the server rolls them: the act of its name's
// row, the player's level, the game's difficulty and the slot's seed.
bool Roll(const HirelingOffer& offer, HirelingStats* stats) {
  Unit* player = GetPlayerUnit();
  if (!player) return false;
  const BOOL expansion = ClientIsExpansionGame() ? 1 : 0;
  const HirelingRecord* row = DataTablesGetNextHirelingByName(expansion, offer.nameId, nullptr);
  if (!row) return false;
  return HirelingRollStats(expansion, player, offer.seed, row->nAct - 1, ClientGetDifficulty(), stats) != 0;
}

// Builds the row's two text lines. The first is the name and grade, then level, life, defense and
// cost as label and number pairs with a double gap between pairs. The second is the ability, or
// just the gaps when the hireling has none. The tag must be the offer's slot, because
// NpcHireOnSelect reads it back as one.
void AddCandidate(ListBoxWrapper* list, const HirelingOffer& offer, const HirelingStats& s, u32 tag) {
  const std::u16string gap = Str(kGap);
  std::u16string one = Str(offer.nameId == kMercenaryName ? kMercenaryFallback : offer.nameId);
  one += gap + Str(kGrade) + gap;
  const std::pair<u16, i32> groups[] = {{kLevel, s.nLevel}, {kLife, s.nHitpoints}, {kDefense, s.nDefense},
                                        {kCost, s.nGold}};
  for (size_t g = 0; g < std::size(groups); ++g) {
    one += Label(groups[g].first) + Str(kAgainst) + gap + Number(groups[g].second);
    if (g + 1 < std::size(groups)) one += gap + gap;
  }
  std::u16string two = gap + gap;
  if (const char16_t* ability = HirelingGetDescString(s.nDesc)) {
    char16_t text[LIST_BOX_TEXT_SIZE] = {};
    const char16_t* args[] = {ability, nullptr};
    TextFormatTemplate(text, LIST_BOX_TEXT_SIZE, u"a0:%0", args);
    two += text;
  }
  // Both lines are cut to leave room for the terminator within LIST_BOX_TEXT_SIZE.
  if (one.size() >= LIST_BOX_TEXT_SIZE) one.resize(LIST_BOX_TEXT_SIZE - 1);
  if (two.size() >= LIST_BOX_TEXT_SIZE) two.resize(LIST_BOX_TEXT_SIZE - 1);
  list->AddRow(one.c_str(), two.c_str(), nullptr, nullptr, nullptr, nullptr, tag, 0, 1, LIST_BOX_OWN_FONT);
}

// Decides whether hiring needs a confirmation. Outside the expansion only a hireling found in the
// roster counts; in the expansion a remembered dead one counts too.
bool HasOrHadHireling(Unit* player) {
  if (RosterFindPetId(player, ROSTER_PET_HIRELING, 0) != ROSTER_NO_ID) return true;
  if (!ClientIsExpansionGame()) return false;
  return RosterCountPets(player, ROSTER_PET_HIRELING) != 0 || Rec().deadHirelingName != NPC_NO_HIRELING;
}

}  // namespace

void NpcHireCloseDialog() {
  NpcInteraction& r = Rec();
  // The dialog holds the list as a widget, so it is closed before the list is deleted. The list
  // may be null here, when its allocation failed.
  NpcMenuCloseDialog(&r.hireDialog);
  delete r.hireList;
  r.hireList = nullptr;
}

// Works as a toggle: with the list already up, it closes the list and returns to the menu. It
// returns 1 only when the list was filled to its end.
i32 NpcMenuOnHire() {
  NpcInteraction& r = Rec();
  NpcMenuCloseDialog(&r.menuDialog);
  if (r.hireDialog || r.hireList) {
    NpcHireCloseDialog();
    NpcMenuOpen();
    return 0;
  }
  if (!NpcMenuMakeRoom("hire")) return 0;
  NpcMenuSetState(NPC_STATE_MENU);
  i32 w = 0, viewH = 0;
  ScreenAndView(&w, &viewH);
  // Centred across the screen: a width of 800 gives (800 - 490) / 2 = 155. The list below uses the
  // same x and starts 35 under the dialog's top, so with its height of 280 it ends at 315, where
  // the back line stands.
  const i32 x = (w - static_cast<i32>(kWidth)) / 2;
  UIDialog* d = DialogCreate(x, viewH / 2 - 195, NpcHireOnBack, nullptr, 0, 0, 0, kWidth, kHeight, 0, 1);
  r.hireDialog = d;
  if (!d) return 0;
  DialogSetSelectStyle(d, 1);
  Unit* player = GetPlayerUnit();
  // The title shows carried and stashed gold as one sum.
  const i32 gold = player ? StatsGetUnitStat(player, kGoldStat, 0) + StatsGetUnitStat(player, kStashGoldStat, 0) : 0;
  char16_t title[300] = {};
  TextFormatString(kTitle, title, 300, {TextArgNumber(gold)});
  DialogAddLine(d, title, 21, 0, 4, kFont, nullptr, 0);
  DialogAddLine(d, StringTableGetString(kBack), 315, 0, 0, kFont, NpcHireOnBack, 1);
  r.hireList = new (std::nothrow)
      ListBoxWrapper(x, viewH / 2 - 160, kWidth, kListHeight, kRowGap, 0, kFont, NpcHireOnSelect, 0);
  // Without a list the half-built dialog is of no use, so it is taken down and the menu comes
  // back.
  if (!r.hireList) {
    NpcHireOnBack();
    return 0;
  }
  DialogAddWidget(d, r.hireList, 0, 0);
  u32 rows = 0;
  for (u32 i = 0; i < NPC_HIRE_OFFERS; ++i) {
    const HirelingOffer& offer = r.offers[i];
    if (!offer.used) continue;
    HirelingStats stats{};
    if (!Roll(offer, &stats)) {
      LogPrintf("hire list: candidate %u (name %u) rolls no numbers; the list stops there", i, offer.nameId);
      return 0;
    }
    // The tag is the slot, not the row number: with slots 0 and 2 used, row 1 carries tag 2.
    AddCandidate(r.hireList, offer, stats, i);
    ++rows;
  }
  if (rows == 0)
    r.hireList->AddRow(StringTableGetString(kNobody), nullptr, nullptr, nullptr, nullptr, nullptr, kNoRow, 0, 1,
                       LIST_BOX_OWN_FONT);
  DialogSetSelection(d, -1);
  return 1;
}

i32 NpcHireOnSelect() {
  NpcInteraction& r = Rec();
  SoundPlayAtUnit(kSelectSound, nullptr, 0, 0, 0);
  if (!r.hireList) return 1;
  // This is the row index at first. It becomes the offer slot only after the row's tag has passed
  // the checks below.
  r.selectedOffer = r.hireList->GetValue();
  // Kept apart from npcId because the request may go out later, after the confirmation.
  r.hireNpcId = r.npcId;
  if (r.selectedOffer < 0 || r.selectedOffer >= static_cast<i32>(NPC_HIRE_OFFERS)) return 1;
  const u32 tag = r.hireList->GetRowValue(r.selectedOffer);
  if (tag >= kNoRow || !r.offers[tag].used) return 1;
  // Rows follow the used slots: the tag is the slot.
  r.selectedOffer = static_cast<i32>(tag);
  Unit* player = GetPlayerUnit();
  if (player && !HasOrHadHireling(player)) {
    NpcMenuSendHire();
  } else {
    NpcHireConfirm();
  }
  return 1;
}

// Closing the list leaves selectedOffer and hireNpcId in the record, so NpcMenuSendHire can still
// build the request afterwards.
void NpcHireConfirm() {
  NpcInteraction& r = Rec();
  NpcHireCloseDialog();
  r.pendingKind = 5;
  NpcShopShowConfirmDialog(GetMouseX(), GetMouseY());
}

void NpcMenuSendHire() {
  NpcInteraction& r = Rec();
  const i32 slot = r.selectedOffer;
  // Checked again here because the slot may have been cleared since the row was picked.
  if (slot < 0 || slot >= static_cast<i32>(NPC_HIRE_OFFERS) || !r.offers[slot].used) {
    LogPrintf("hire request for list row %d, which holds no candidate; nothing is sent", slot);
    NpcHireCloseDialog();
    NpcMenuOpen();
    return;
  }
  // The request names the candidate by NPC and name id; the seed stays on the client.
  SendCmdDD(kMsgHire, r.hireNpcId, r.offers[slot].nameId);
  NpcHireCloseDialog();
  r.pendingKind = 5;
  NpcMenuSetState(NPC_STATE_WAIT);
  NpcMenuShowWaitDialog();
}

i32 NpcHireOnBack() {
  NpcHireCloseDialog();
  NpcMenuOpen();
  return 1;
}

void NpcMenuCloseHireList() {
  // Does nothing when no list is open, so that the menu is not reopened by mistake.
  if (!Rec().hireList) return;
  NpcHireCloseDialog();
  NpcMenuOpen();
}

void NpcHireAddOffer(u16 nameId, u32 seed) {
  // Slots belong to an open interaction; its end clears them, so a late one
  // would show in the next NPC's list.
  if (!Rec().npcValid) {
    LogPrintf("hire list: a candidate (name %u) came with no NPC interaction open; it is dropped", nameId);
    return;
  }
  // The first free slot is taken, so candidates keep their order of arrival. Equal names are not
  // merged.
  for (HirelingOffer& offer : Rec().offers) {
    if (offer.used) continue;
    offer = HirelingOffer{nameId, seed, 1};
    return;
  }
  LogPrintf("hire list: an eleventh candidate (name %u) is dropped", nameId);
}

void NpcHireClearOffers() {
  for (HirelingOffer& offer : Rec().offers) offer = HirelingOffer{};
}
