// The shop's transactions: prices for the popup and the belt, the click on
// an item, the confirm dialog, the request, the verdict and its completion.
#include "VqClient/UI/npcshop.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Takes a shop click through to its completion, with the NpcInteraction record as the shared state
// between steps. NpcShopTransaction works out the kind of deal, its price and the item's id, then
// either sends at once or puts up the confirm dialog, whose yes line sends. Sending requires
// transactionPending, moves the state to NPC_STATE_SHOP_WAIT and shows the wait dialog. The
// server's verdict is copied into the record and then ends the deal, shows an error, or sets
// awaitingItem until NpcShopCompleteOnItem is called with the same result and item id. Price texts
// are computed separately and leave the record unchanged.
constexpr u8 kMsgBuy = 0x32, kMsgSell = 0x33, kMsgIdentify = 0x34, kMsgRepair = 0x35;
constexpr i32 kGoldType = 4;
constexpr u32 kQuestItemFlag = 0x1000;
constexpr i32 kStatDurability = 72, kStatMaxDurability = 73, kStatQuantity = 70;
constexpr u32 kSoundStep = 1, kSoundRepair = 15, kSoundSold = 221;
constexpr u16 kLabelBuy = 3329, kLabelRepair = 3330, kLabelSell = 3331, kLabelIdentify = 3332;
constexpr u16 kNotIdentified = 4022, kConfirmFor = 3346, kYes = 3344, kNo = 3345;
// Must not exceed the length of priceText in NpcInteraction, which is also 40: the confirm dialog
// formats into that array with this limit.
constexpr u32 kPriceChars = 40;

enum Group { kOthers, kBuyers, kSmiths, kIdentifiers };

// The result depends on forClick for classes 246 and 520. NpcShopTransaction passes true to choose
// a deal, NpcShopGetPriceText passes false to choose a label.
Group GroupOf(i32 cls, bool forClick) {
  for (i32 c : {147, 148, 177, 199, 202, 252, 254, 255, 405, 512, 513, 514})
    if (c == cls) return kBuyers;
  for (i32 c : {154, 178, 253, 257, 511})
    if (c == cls) return kSmiths;
  for (i32 c : {244, 245, 265})
    if (c == cls) return kIdentifiers;
  if (cls == 246) return forClick ? kIdentifiers : kBuyers;
  if (cls == 520 && forClick) return kIdentifiers;
  return kOthers;
}

NpcInteraction& Rec() { return *NpcMenuShopRecord(); }
u32 Now() { return PlatGetTickCount(); }
void Sound(u32 row) { SoundPlayAtUnit(static_cast<i32>(row), nullptr, 0, 0, 0); }

// Callers pass mode 0 to buy, 2 to buy while gambling, 1 to sell and 3 to repair. The controlled
// unit is the customer, with the player unit as fallback, and the class is -1 when no active NPC
// is known.
i32 Price(Unit* item, i32 mode) {
  Unit* npc = NpcMenuGetNpc();
  return ITEMSGetTransactionCost(GetControlUnit() ? GetControlUnit() : GetPlayerUnit(), item, ClientGetDifficulty(),
                                 ClientGetQuestRecord(), npc ? static_cast<i32>(npc->dwClassId) : -1, mode);
}

// Both the item's own flag and its table row can mark it as a quest item. An item without a row
// counts as ordinary once the flag test has passed.
bool NotQuest(Unit* item) {
  if (ITEMSDataTestFlags(item, kQuestItemFlag)) return false;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  return !row || row->nQuest == 0;
}
bool Identified(Unit* item) { return ITEMSDataTestFlags(item, ITEMFLAG_IDENTIFIED) != 0; }

Unit* PlayerCursorItem(Unit* owner) {
  return owner && owner->pInventory ? INVENTORYGetCursorItem(owner->pInventory) : nullptr;
}

// Ends a deal whose verdict needs no further item event. With awaitingItem cleared, a late call to
// NpcShopCompleteOnItem returns without effect.
void Finish() {
  NpcInteraction& r = Rec();
  r.awaitingItem = 0;
  NpcMenuCloseDialog(&r.waitDialog);
  ClearHoverUnit();
  r.transactionPending = 0;
  r.itemId = 0;
  NpcMenuSetState(NPC_STATE_SHOP);
  ShopRememberButton();
  ShopReturnToButton();
}

void ShowConfirmDialog(i32 x, i32 y) {
  NpcInteraction& r = Rec();
  u16 header = 0;
  switch (r.pendingKind) {
    case 1: header = 3348; break;
    case 2: header = 3347; break;
    case 3: header = 3351; break;
    case 4: header = 3350; break;
    case 5: header = 3352; break;
    default:
      // No header exists for this kind, so the request is dropped and the shop returns to browsing
      // instead of staying pending behind a dialog that was not built.
      LogPrintf("shop confirm asked for transaction kind %d; back to browsing", r.pendingKind);
      r.transactionPending = 0;
      NpcMenuSetState(NPC_STATE_SHOP);
      ShopLeaveSaleWait();
      return;
  }
  if (r.confirmDialog) {
    LogPrintf("shop confirm dialog asked for while one is open; the open one closes first");
    NpcMenuCloseDialog(&r.confirmDialog);
  }
  if (!NpcMenuMakeRoom("confirm")) return;
  NpcMenuSetState(NPC_STATE_SHOP_CONFIRM);
  UIDialog* d = DialogCreate(x, y, NpcShopOnConfirmNo, nullptr, 0, 1, 1, 0, 0, 0, 1);
  r.confirmDialog = d;
  if (!d) return;
  DialogSetSelectStyle(d, 1);
  DialogAddLine(d, StringTableGetString(header), 21, 0, 4, 1, nullptr, 0);
  // Kind 5, the hire, has no item, so a null item is normal there and the dialog goes straight
  // from its header to the yes and no lines.
  Unit* item = r.pendingKind <= 4 ? FindClientUnit(r.itemId, UNIT_ITEM) : nullptr;
  if (r.pendingKind <= 4 && !item) return;
  if (item) {
    char16_t name[192] = {};
    ItemPopupBuildName(item, name, 192);
    // The name's first display line only.
    const char16_t* end = StringTableGetString(TEXT_LINE_END);
    // A zero length has to be ruled out in the loop: comparing zero characters matches at once and
    // would cut the name to nothing at index 0.
    const u32 endLength = end ? Unicode::strlen(end) : 0;
    for (u32 i = 0; name[i]; ++i) {
      if (name[i] == u'\n' || (endLength && Unicode::strncmp(name + i, end, endLength) == 0)) {
        name[i] = 0;
        break;
      }
    }
    DialogAddLine(d, name, 15, 0, 4, 1, NpcShopOnConfirmYes, 0);
    DialogAddLine(d, StringTableGetString(kConfirmFor), 15, 0, 4, 1, NpcShopOnConfirmYes, 0);
    i32 price = r.price;
    char16_t scratch[kPriceChars] = {};
    // The shown price is computed afresh, since the call overwrites the value passed in. The
    // request still carries r.price as set at the click.
    NpcShopGetPriceText(item, r.pendingKind != 1, &price, scratch, kPriceChars);
    StringTableFormatInt(r.priceText, price, kPriceChars);
    DialogAddLine(d, r.priceText, 15, 0, 4, 1, NpcShopOnConfirmYes, 0);
  }
  DialogAddLine(d, StringTableGetString(kYes), 15, 0, 0, 1, NpcShopOnConfirmYes, 1);
  DialogAddLine(d, StringTableGetString(kNo), 15, 0, 0, 1, NpcShopOnConfirmNo, 1);
}

}  // namespace

void NpcShopShowConfirmDialog(i32 x, i32 y) { ShowConfirmDialog(x, y); }

u32 NpcShopIsGamble() { return Rec().gamble ? 1 : 0; }

// One shortfall is enough: durability under its maximum, a stack under its limit, or charges not
// full. Durability 12 of 40 gives 1; a maximum of 0 skips the durability test, but the stack and
// charge tests still run.
u32 NpcShopItemNeedsRepair(Unit* item) {
  if (!item || ITEMSGetType(item) == kGoldType || !ITEMSCanBeRepaired(item)) return 0;
  if (ITEMSHasDurability(item)) {
    const i32 max = StatsGetUnitStat(item, kStatMaxDurability, 0);
    if (max > 0 && StatsGetUnitStat(item, kStatDurability, 0) < max) return 1;
  }
  if (ITEMSIsStackable(item) && StatsGetUnitStat(item, kStatQuantity, 0) < ITEMSGetMaxStack(item)) return 1;
  i32 allFull = 1;
  if (ITEMSHasChargedSkills(item, &allFull) && !allFull) return 1;
  return 0;
}

// Returns 1 when the text is settled, which may be a notice or an empty string with a price of 0,
// and 0 when there is nothing to show. A null price pointer is accepted.
u32 NpcShopGetPriceText(Unit* item, u32 isPlayerItem, i32* price, char16_t* text, u32 maxChars) {
  i32 scratch = 0;
  if (!price) price = &scratch;
  *price = 0;
  if (!item || ITEMSGetType(item) == kGoldType || !text || maxChars == 0) return 0;
  u16 label = 0;
  if (!isPlayerItem) {
    *price = Price(item, NpcShopIsGamble() ? 2 : 0);
    label = kLabelBuy;
  } else {
    Unit* npc = NpcMenuGetNpc();
    if (!npc) return 0;
    Group group = GroupOf(static_cast<i32>(npc->dwClassId), false);
    if (group == kSmiths && ShopIsRepairMode()) {
      if (!Identified(item)) {
        char16_t line[64] = {};
        Unicode::strncpy(line, StringTableGetString(kNotIdentified), 63);
        UITextAddColour(line, 64, 1);
        // This path appends, so text must already hold a terminated string on entry. The priced
        // path at the end overwrites it instead.
        Unicode::strncat(text, line, maxChars - 1 - Unicode::strlen(text));
        return 1;
      }
      if (!NpcShopItemNeedsRepair(item)) return 0;
      *price = Price(item, 3);
      label = kLabelRepair;
    } else if (group == kSmiths || group == kBuyers) {
      if (!NotQuest(item)) return 0;
      *price = Price(item, 1);
      label = kLabelSell;
    } else if (group == kIdentifiers) {
      // An identified item yields an empty text and 1, not 0. For others the price is a flat 100,
      // or 0 when the quest record's state is set, without going through Price().
      if (Identified(item)) {
        text[0] = 0;
        return 1;
      }
      *price = QUESTRECORDGetQuestState(ClientGetQuestRecord(), 4, 0) ? 0 : 100;
      label = kLabelIdentify;
    } else {
      return 0;
    }
  }
  const char16_t* labelText = StringTableGetString(label);
  const u32 length = labelText ? Unicode::strlen(labelText) : 0;
  // Ten characters are kept for the number and the terminator. With maxChars at 40 a label of 30
  // passes, leaving nine characters for the number; a label of 31 is refused.
  if (length + 10 > maxChars) return 0;
  Unicode::strncpy(text, labelText ? labelText : u"", maxChars - 1);
  char16_t number[12] = {};
  StringTableFormatInt(number, *price, 12);
  Unicode::strncat(text, number, maxChars - 1 - Unicode::strlen(text));
  return 1;
}

// Returns 1 when the click was handled and 0 when it was refused. Handled does not imply sent: a
// confirm dialog may be open, or repair-all may be inactive.
u32 NpcShopTransaction(Unit* owner, Unit* item, u32 isPlayerItem, i32 x, i32 y, u32 flags, u32 immediate,
                       u32 repairAll) {
  Unit* npc = NpcMenuGetNpc();
  if (!npc) return 0;
  NpcInteraction& r = Rec();
  const i32 cls = static_cast<i32>(npc->dwClassId);
  // Repair-all comes before the item checks because item may be null here. It skips the confirm
  // dialog and records itemId 0 in place of an item.
  if (repairAll) {
    if (GroupOf(cls, true) != kSmiths) return 0;
    if (!ShopIsRepairAllActive()) return 1;
    r.price = ITEMSGetRepairCost(nullptr, owner, cls, ClientGetDifficulty(), ClientGetQuestRecord(), nullptr);
    r.pendingKind = 3;
    r.transactionPending = 1;
    r.itemId = 0;
    ClearHoverUnit();
    NpcShopSendTransaction(1, flags);
    return 1;
  }
  if (!item || ITEMSGetType(item) == kGoldType) return 0;
  // Only immediate requests are paced here. A lastSendTime of 0 means nothing was sent yet, and
  // the unsigned subtraction stays correct when the tick count wraps.
  if (immediate && r.lastSendTime && Now() - r.lastSendTime < NPC_SHOP_BUY_GAP_MS) return 0;
  if (isPlayerItem == 1) {
    switch (GroupOf(cls, true)) {
      case kSmiths:
        if (ShopIsRepairMode()) {
          if (!NpcShopItemNeedsRepair(item)) return 0;
          r.price = Price(item, 3);
          r.pendingKind = 3;
          break;
        }
        // A smith outside repair mode buys items just as the buyers do.
        [[fallthrough]];
      case kBuyers:
        r.price = Price(item, 1);
        if (!NotQuest(item)) return 0;
        r.pendingKind = 2;
        break;
      case kIdentifiers:
        if (Identified(item)) return 0;
        // r.price keeps its previous value, as the identify command carries nothing but the NPC's
        // id.
        r.pendingKind = 4;
        break;
      default: return 0;
    }
  } else {
    // Buying is refused while the player's cursor holds an item.
    if (PlayerCursorItem(GetPlayerUnit())) return 0;
    r.pendingKind = 1;
    r.price = Price(item, NpcShopIsGamble() ? 2 : 0);
  }
  // Both fields must be set before either path below: sending gives up without transactionPending,
  // and the dialog and the send look the item up by itemId.
  r.transactionPending = 1;
  r.itemId = item->dwUnitId;
  ClearHoverUnit();
  // Immediate applies to buying and selling only; a single repair or an identification still asks
  // for confirmation.
  if ((r.pendingKind == 1 || r.pendingKind == 2) && immediate) {
    NpcShopSendTransaction(1, flags);
    return 1;
  }
  Sound(kSoundStep);
  ShowConfirmDialog(x, y);
  return 1;
}

// Handles kinds 1 to 4. A hire, kind 5, goes out through NpcMenuSendHire and would be dropped
// here.
void NpcShopSendTransaction(u32 immediate, u32 flags) {
  NpcInteraction& r = Rec();
  if (!r.transactionPending) {
    ShopLeaveSaleWait();
    return;
  }
  const i32 kind = r.pendingKind;
  if (kind < 1 || kind > 4) {
    r.transactionPending = 0;
    NpcMenuSetState(NPC_STATE_SHOP);
    ShopLeaveSaleWait();
    return;
  }
  if (kind == 3) Sound(kSoundRepair);
  r.awaitingItem = 0;
  const u32 now = Now();
  Unit* item = nullptr;
  // In this branch item stays null, which later selects the repair command without an item id.
  if (ShopIsRepairAllActive()) {
    if (r.lastRepairAllTime && now - r.lastRepairAllTime < NPC_SHOP_REPAIR_ALL_GAP_MS) {
      // Dropped: its button does not stay down.
      r.transactionPending = 0;
      ShopLeaveSaleWait();
      NpcShopBackToBrowse();
      return;
    }
    // Zero is reserved for "not yet", so a tick count of exactly 0 is stored as 1. The other time
    // stamps follow the same rule.
    r.lastRepairAllTime = now ? now : 1;
  } else {
    item = FindClientUnit(r.itemId, UNIT_ITEM);
    // The item can disappear between the click and the confirmation. That counts as a failure, and
    // failCount and lastFailTime lengthen the wait in NpcShopCompleteOnItem.
    if (!item) {
      NpcMenuSetState(NPC_STATE_SHOP);
      ShopBackToBrowse();
      ++r.failCount;
      r.lastFailTime = now ? now : 1;
      r.transactionPending = 0;
      return;
    }
    // Remembered so that an error verdict can put the item back on the cursor.
    if (kind == 2) r.soldFromCursor = PlayerCursorItem(r.shopOwner) == item ? 1 : 0;
  }
  if (immediate) ShopEnterConfirm();
  else ShopSetConfirmMode();
  // The state must be set for the verdict to be taken as this deal's: NpcShopOnTransactionMessage
  // hands it to the shop's reply handler in this state alone.
  NpcMenuSetState(NPC_STATE_SHOP_WAIT);
  r.lastSendTime = now ? now : 1;
  const u32 mode = item ? (item->dwMode & 0xFFFF) : 0;
  switch (kind) {
    case 1: {
      // The item's mode fills the upper 16 bits, gambling adds 2 and a multiple purchase sets the
      // top bit. Mode 4 while gambling gives 0x00040002, or 0x80040002 with the multiple purchase.
      u32 buyFlags = mode << 16;
      if (r.gamble) buyFlags += 2;
      const ItemsRecord* row = ITEMSGetItemsRecord(item);
      if ((flags & 4) && row && row->nMultibuy) buyFlags |= 0x80000000u;
      SendCmdDDDD(kMsgBuy, r.npcId, item->dwUnitId, buyFlags, static_cast<u32>(r.price));
      // Fetched while the item is at hand and played when verdict 0 arrives.
      r.purchaseSound = ItemGetDropSound(item);
      break;
    }
    case 2: SendCmdDDDD(kMsgSell, r.npcId, item->dwUnitId, mode, static_cast<u32>(r.price)); break;
    case 3:
      if (item)
        SendCmdDDDD(kMsgRepair, r.npcId, item->dwUnitId, mode,
                    static_cast<u32>(StatsGetUnitStat(item, kStatDurability, 0)));
      else
        SendCmdDDDD(kMsgRepair, r.npcId, 0, 0, 0x80000000u);
      break;
    case 4: SendCmdD(kMsgIdentify, r.npcId); break;
    default: break;
  }
  if (r.waitDialog) {
    LogPrintf("shop wait dialog asked for while one is open; the open one closes first");
    NpcMenuCloseDialog(&r.waitDialog);
  }
  NpcMenuShowWaitDialog();
}

// Resets the dialog, state, button and hover only. The pending fields are the caller's to clear,
// as NpcShopCompleteOnItem does beforehand.
void NpcShopCloseWaitDialog() {
  NpcInteraction& r = Rec();
  NpcMenuCloseDialog(&r.waitDialog);
  NpcMenuSetState(NPC_STATE_SHOP);
  ShopRememberButton();
  ShopReturnToButton();
  ClearHoverUnit();
}

// The message must be at least 15 bytes long. Byte 2 is the result and the four bytes from offset
// 7 are the item id; the copy is kept because NpcShopCompleteOnItem compares against it later.
void NpcShopOnTransactionMessage(const u8* m) {
  NpcInteraction& r = Rec();
  std::memcpy(r.reply, m, sizeof(r.reply));
  if (r.state == NPC_STATE_SHOP_WAIT) {
    NpcShopOnTransactionReply();
  } else if (r.state == NPC_STATE_WAIT) {
    NpcMenuOnActionReply(m[2]);
  } else if (m[2] == 1) {
    Sound(kSoundSold);
  }
}

void NpcShopOnTransactionReply() {
  NpcInteraction& r = Rec();
  const u32 result = r.reply[2];
  const u32 id = KLoad32(r.reply + 7);
  switch (result) {
    case 0:
      if (r.purchaseSound) Sound(static_cast<u32>(r.purchaseSound));
      r.purchaseSound = 0;
      // The verdict can arrive before the bought item exists on the client. The wait dialog then
      // stays until NpcShopCompleteOnItem is called for that item.
      if (!FindClientUnit(id, UNIT_ITEM)) {
        r.awaitingItem = 1;
        return;
      }
      Finish();
      return;
    case 1:
      // A verdict for a different item changes nothing, so the wait for the pending one goes on.
      // With itemId 0 there is nothing to compare and the verdict is accepted.
      if (r.itemId && id != r.itemId) {
        LogPrintf("shop sale verdict names item %u, not the pending %u; ignored", id, r.itemId);
        return;
      }
      Sound(kSoundSold);
      // The reverse of a purchase: the deal stays open while the sold item still exists on the
      // client.
      if (FindClientUnit(id, UNIT_ITEM)) {
        r.awaitingItem = 1;
        return;
      }
      Finish();
      return;
    case 5:
      LogPrintf("hireling portrait start comes with the hireling portraits");
      Finish();
      return;
    case 2:
    case 3:
    case 4:
    case 6: Finish(); return;
    default: break;
  }
  // Every result not handled above is an error: the wait dialog gives way to the error dialog and
  // the request is dropped.
  NpcMenuCloseDialog(&r.waitDialog);
  NpcMenuSetState(NPC_STATE_SHOP_ERROR);
  ShopEnterMode7();
  Unit* player = GetPlayerUnit();
  // Has to be looked up before itemId is cleared below. The item returns to the cursor only if it
  // was sold from there, the inventory still has it as its cursor item and the client's cursor is
  // empty.
  Unit* item = FindClientUnit(r.itemId, UNIT_ITEM);
  if (r.pendingKind == 2 && r.soldFromCursor && item && PlayerCursorItem(player) == item && !GetCursorItem())
    SetCursorItem(item);
  r.transactionPending = 0;
  r.itemId = 0;
  r.awaitingItem = 0;
  if (r.errorDialog) {
    LogPrintf("shop error dialog asked for while one is open; the open one closes first");
    NpcMenuCloseDialog(&r.errorDialog);
  }
  NpcMenuShowError(result);
}

// Acts only if a verdict is waiting and both the result and the item id match the saved reply, so
// unrelated item events pass through without effect.
void NpcShopCompleteOnItem(u32 result, u32 itemId) {
  NpcInteraction& r = Rec();
  if (!r.awaitingItem || r.reply[2] != result || KLoad32(r.reply + 7) != itemId) return;
  const u32 now = Now();
  // A failure within the last 1000 ms delays the closing time. With failCount 3 it is (3 + 30) *
  // 500 = 16500 ms, and the cap of 10 limits it to 20000 ms; otherwise it is 100 ms.
  if (r.lastFailTime && now - r.lastFailTime < 1001) {
    const u32 fails = r.failCount < 10 ? r.failCount : 10;
    r.waitCloseTime = now + (fails + 30) * 500;
  } else {
    r.waitCloseTime = now + 100;
  }
  // The sum can wrap around to 0, so a close time that has been set is kept nonzero.
  if (r.waitCloseTime == 0) r.waitCloseTime = 1;
  r.awaitingItem = 0;
  r.transactionPending = 0;
  r.itemId = 0;
  // Game type 0 closes the dialog at once, whatever time was just computed. For other types it is
  // still open on return, with waitCloseTime set.
  if (ClientGetGameType() == 0) NpcShopCloseWaitDialog();
}

void NpcShopStockChanged(const u8*) { ShopMarkTabsStale(); }

// Clears the hover when the hovered item is the one removed. The type is tested too, since a unit
// of another type could have the same id.
void NpcShopOnItemRemoved(u32 itemId) {
  Unit* hovered = GetHoverUnit();
  if (!hovered || hovered->eType != UNIT_ITEM || hovered->dwUnitId != itemId || !NpcMenuGetNpc()) return;
  ClearHoverUnit();
  InvResetSelection();
}

i32 NpcShopOnConfirmYes() {
  NpcInteraction& r = Rec();
  // Hiring shares this dialog, so its kind is tested before the shop state.
  if (r.pendingKind == 5) {
    NpcMenuCloseDialog(&r.confirmDialog);
    NpcMenuSendHire();
    return 1;
  }
  if (r.state == NPC_STATE_SHOP_CONFIRM) {
    NpcMenuCloseDialog(&r.confirmDialog);
    // Flags are 0 here, so a confirmed purchase is sent without the multiple purchase bit.
    NpcShopSendTransaction(0, 0);
    return 1;
  }
  ClearHoverUnit();
  return 1;
}

// Also passed to DialogCreate as the confirm dialog's own handler, besides serving its no line. A
// declined hire goes back through NpcMenuOnHire and leaves the shop's state alone.
i32 NpcShopOnConfirmNo() {
  NpcInteraction& r = Rec();
  NpcMenuCloseDialog(&r.confirmDialog);
  if (r.pendingKind == 5) {
    NpcMenuOnHire();
    return 1;
  }
  // A declined request leaves nothing pending.
  r.transactionPending = 0;
  r.itemId = 0;
  ShopLeaveSaleWait();
  NpcMenuSetState(NPC_STATE_SHOP);
  ClearHoverUnit();
  return 1;
}
