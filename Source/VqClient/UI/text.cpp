// The message lines, event lines, history and message log; the overhead
// texts of units and their boxes; the text layer's frame step.
#include "VqClient/UI/text.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/View.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqClient/UI/hireinv.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/Widget.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinHandlers.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/npcmenu.h"
#include "VqCommon/Text/Text.h"
#include "media/VqSound.h"

namespace {

constexpr u32 kFont = 13;
constexpr u32 kMessageSound = 6;
// Size in characters of the buffers whole lines are composed in, terminator included. Add
// therefore cuts its text to 611 characters.
constexpr u32 kBuild = 612;
constexpr u32 kStringCut = 259;
// Room for 256 characters and the terminator. Widen and the chat conversion copy at most 256 bytes
// into zeroed buffers of this size, so their copies are always terminated.
constexpr u32 kChatText = 257;
constexpr u32 kSystemColour = 4;
constexpr u32 kOverheadCut = 199;

// An owned, singly linked chain. count must equal the number of links, and CheckCount halts the
// program when it does not. gLines and gEvents run from oldest to newest because Append works at
// the tail; gHistory runs from newest to oldest.
struct MessageList {
  TextMessage* head = nullptr;
  u16 count = 0;
};
MessageList gLines, gEvents, gHistory;
TextReportFn gReport = nullptr;

// Clock of the overhead texts, advanced once per TextDrawAll. A new text is allocated with the
// current value, and DrawOverheadBox compares the message's end frame with it.
u32 gOverheadFrame = 0;
// Boxes already given a place in the current frame, so that later ones can avoid them. Entries
// from an earlier frame stay in the array but are not looked at, because TextDrawAll sets
// gPlacedCount back first.
TextRect gPlaced[TEXT_PLACED_BOXES] = {};
u32 gPlacedCount = 0;

UIDialog* gLogDialog = nullptr;
ListBoxWrapper* gLogList = nullptr;

using U16 = std::u16string;

void ScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  // The 640 by 480 set above remains in force if this call leaves the outputs untouched.
  ClientGetScreenSize(w, h);
}

bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }

// Copies exactly n characters without looking for a terminator, so text must hold at least n. The
// copy comes from new[] and belongs to the message it is stored in, where FreeMessage releases it.
char16_t* Dup(const char16_t* text, u32 n) {
  auto* copy = new char16_t[n + 1];
  std::memcpy(copy, text, sizeof(char16_t) * n);
  copy[n] = 0;
  return copy;
}

void FreeMessage(TextMessage* m) {
  // Unused line slots are null, and delete[] on null does nothing, so a message with fewer lines
  // than slots needs no special case.
  for (char16_t* line : m->lines) delete[] line;
  delete m;
}

u32 Links(const MessageList& list) {
  u32 n = 0;
  for (const TextMessage* m = list.head; m; m = m->next) ++n;
  return n;
}

void CheckCount(const MessageList& list) {
  if (Links(list) != list.count) ERROR_HALT(__LINE__);
}

// Expects m->next to be null, as NewMessage leaves it; otherwise the chain would grow by more than
// the one link counted here.
void Append(MessageList* list, TextMessage* m) {
  CheckCount(*list);
  TextMessage** at = &list->head;
  while (*at) at = &(*at)->next;
  *at = m;
  ++list->count;
}

// Removes the head, which is the oldest only in gLines and gEvents. On gHistory, whose head is the
// newest, it is used only by FreeList, where the order does not matter.
void DropOldest(MessageList* list) {
  TextMessage* m = list->head;
  if (!m) return;
  list->head = m->next;
  --list->count;
  FreeMessage(m);
}

void FreeList(MessageList* list) {
  CheckCount(*list);
  while (list->head) DropOldest(list);
  list->count = 0;
}

u32 TotalLines(const MessageList& list) {
  u32 n = 0;
  for (const TextMessage* m = list.head; m; m = m->next) n += m->lineCount;
  return n;
}

// at points to the link that leads to the current message, so removing the head and removing a
// later message are the same step. A message whose expiry equals the current tick stays until a
// later call.
void Expire(MessageList* list) {
  const u32 now = PlatGetTickCount();
  TextMessage** at = &list->head;
  while (*at) {
    TextMessage* m = *at;
    if (m->expiryTick < now) {
      *at = m->next;
      --list->count;
      FreeMessage(m);
    } else {
      at = &m->next;
    }
  }
}

std::string Utf8(const char16_t* text) {
  char out[1024];
  Unicode::toUtf(out, text ? text : u"", sizeof(out));
  return out;
}

// Hands the hook one line such as: message 4 "hello". The string is a local, so the hook has to
// copy what it wants to keep after returning.
void Report(const char* kind, u32 colour, const char16_t* text) {
  if (!gReport) return;
  const std::string line = std::string(kind) + " " + std::to_string(colour) + " \"" + Utf8(text) + "\"";
  gReport(line.c_str());
}

// A string-table text as the lines take it: at most 259 characters.
U16 S(u16 id) { return U16(StringTableGetString(id)).substr(0, kStringCut); }

// Reads min(n, 256) bytes whether or not a zero comes earlier, so the source must have them all
// readable. The conversion then ends at the first zero, which suits the fixed-size name fields of
// messages that need no terminator.
U16 Widen(const char* text, u32 n) {
  char16_t out[kChatText] = {};
  char copy[kChatText] = {};
  std::memcpy(copy, text, std::min<u32>(n, kChatText - 1));
  Unicode::win2Unicode(out, copy, kChatText);
  return out;
}

// A string used as a format; a format whose conversions differ is shown as
// its plain text.
U16 Format(u16 id, const char* expected, const char16_t* a, const char16_t* b = nullptr) {
  // expected carries one letter for each argument passed, so it has to agree with b: "s" when only
  // a is given, "ss" when both are.
  char16_t out[kBuild] = {};
  const U16 format = S(id);
  if (b)
    Unicode::sprintfChecked(kBuild, out, format.c_str(), expected, a, b);
  else
    Unicode::sprintfChecked(kBuild, out, format.c_str(), expected, a);
  return out;
}

U16 FormatNumber(u16 id, i32 value) {
  char16_t out[kBuild] = {};
  const U16 format = S(id);
  Unicode::sprintfChecked(kBuild, out, format.c_str(), "d", value);
  return out;
}

void Add(const U16& text, u32 colour) { TextAddMessage(U16(text).substr(0, kBuild - 1).c_str(), colour); }

void RefillLog() {
  if (gLogList) TextFillMessageLog();
}

// The braces zero the message, so next and the line slots are null and lineCount is 0. Append,
// FreeMessage and TextFillMessageLog depend on that.
TextMessage* NewMessage(u32 colour) {
  auto* m = new TextMessage{};
  m->colour = colour;
  m->expiryTick = PlatGetTickCount() + TEXT_MESSAGE_MS;
  return m;
}

}  // namespace

// ---- the message lines ----

void TextAddMessage(const char16_t* text, u32 colour) {
  // Null counts as empty text. An empty text still makes a message: it has no lines and draws
  // nothing, but it enters the history and plays the sound.
  if (!text) text = u"";
  TextMessage* m = NewMessage(colour);
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  // VqWinWrapText takes no font, so the font has to be chosen before wrapping. The earlier one is
  // put back at the end because the setting is shared with other drawing code.
  const FontId before = VqWinSetFont(kFont);
  u32 count = 0;
  TextLine* pieces = text[0] ? VqWinWrapText(text, &count, w - 70) : nullptr;
  // Pieces beyond TEXT_MESSAGE_LINES are dropped. The kept ones are copied, since the whole
  // wrapped list is freed right after.
  for (TextLine* p = pieces; p && m->lineCount < TEXT_MESSAGE_LINES; p = p->next)
    m->lines[m->lineCount++] = Dup(p->text, static_cast<u32>(Unicode::strlen(p->text)));
  VqWinFreeTextLines(pieces);
  Append(&gLines, m);
  // A one-line message in colour 4 is also offered to the ignore list, which may learn an account
  // name from it. The lineCount test also guarantees that lines[0] exists.
  if (colour == kSystemColour && m->lineCount == 1) {
    char utf[256];
    Unicode::toUtf(utf, m->lines[0], sizeof(utf));
    if (ChatIgnoreList* list = ChatGetIgnoreList()) list->LearnAccount(utf, sizeof(utf));
  }
  // The history copy has to be made before DropOldest, which frees a message; if the list was
  // empty before this call, the message it would free is m itself.
  TextAddToHistory(m);
  // Lines are counted but whole messages are dropped, at most one per call, so a long old message
  // takes all its lines with it.
  if (TotalLines(gLines) > TEXT_MESSAGE_LINES_MAX) DropOldest(&gLines);
  SoundPlayAtUnit(kMessageSound, nullptr, 0, 0, 0);
  Report("message", colour, text);
  RefillLog();
  VqWinSetFont(before);
}

// Does its own wrapping instead of calling VqWinWrapText and adds to gEvents, whose limit is a
// number of messages, while gLines is limited by its total of lines.
void TextAddEventMessage(const char16_t* text, u32 colour) {
  if (!text) text = u"";
  TextMessage* m = NewMessage(colour);
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const FontId before = VqWinSetFont(kFont);
  const char16_t* rest = text;
  while (m->lineCount < TEXT_MESSAGE_LINES) {
    const i32 n = Unicode::strlen(rest);
    // k counts the characters that fit in w - 70 pixels, which is 570 on a 640 wide screen. If
    // text is left over, k moves back to the nearest position that Unicode::isLineBreak accepts,
    // so that the next line begins there.
    i32 k = 0;
    while (k < n && VqWinGetTextWidthN(rest, static_cast<u32>(k + 1)) <= w - 70) ++k;
    if (k < n) {
      i32 j = k;
      while (j > 0 && !Unicode::isLineBreak(rest, static_cast<u32>(j))) --j;
      k = j;
    }
    // At the end of the text n is 0 and so is k. Leaving here keeps empty lines out of the message
    // and ends a loop that could no longer advance rest.
    if (k == 0) break;
    m->lines[m->lineCount++] = Dup(rest, static_cast<u32>(k));
    rest += k;
  }
  Append(&gEvents, m);
  TextAddToHistory(m);
  if (gEvents.count > TEXT_EVENT_MESSAGES_MAX) DropOldest(&gEvents);
  Report("event", colour, text);
  RefillLog();
  VqWinSetFont(before);
  SoundPlayAtUnit(kMessageSound, nullptr, 0, 0, 0);
}

// Stores a deep copy at the head, so the history keeps its text after the shown message has
// expired and been freed. The caller keeps ownership of message.
void TextAddToHistory(const TextMessage* message) {
  auto* copy = new TextMessage{};
  for (u32 i = 0; i < message->lineCount; ++i)
    copy->lines[i] = Dup(message->lines[i], static_cast<u32>(Unicode::strlen(message->lines[i])));
  copy->lineCount = message->lineCount;
  copy->colour = message->colour;
  CheckCount(gHistory);
  if (gHistory.count >= TEXT_HISTORY_MAX) {
    // The oldest is the last of the chain.
    TextMessage** at = &gHistory.head;
    while ((*at)->next) at = &(*at)->next;
    // CheckCount has just shown that the chain is as long as count, so with a limit above zero the
    // walk has found a message. It goes before the new one is linked in, and count never passes
    // TEXT_HISTORY_MAX.
    FreeMessage(*at);
    *at = nullptr;
    --gHistory.count;
  }
  copy->next = gHistory.head;
  gHistory.head = copy;
  ++gHistory.count;
}

void TextDrawMessages() {
  if (!gLines.head) return;
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const FontId before = VqWinSetFont(kFont);
  // y is the text baseline of the first line and grows by 15 per line. An open hire list pushes
  // the start from 20 down to 95.
  i32 y = Open(UIStateHireList) ? 95 : 20;
  const u32 shift = ViewGetShiftMode();
  // In shift mode 2 the lines start in the right half: x is 335 on a 640 wide screen instead of
  // 15.
  const i32 x = shift == 2 ? w / 2 + 15 : 15;
  for (const TextMessage* m = gLines.head; m; m = m->next) {
    for (u32 i = 0; i < m->lineCount; ++i) {
      const char16_t* line = m->lines[i];
      // Stored lines were wrapped for the full screen width. In shift modes 1 and 2 only about
      // half of it is free, so each is wrapped again to 300 pixels, and one stored line may take
      // several rows.
      if (shift == 1 || shift == 2) {
        char16_t taken[401] = {};
        Unicode::strncpy(taken, line, 400);
        taken[400] = 0;
        u32 count = 0;
        TextLine* pieces = VqWinWrapText(taken, &count, 300);
        for (TextLine* p = pieces; p; p = p->next) {
          const i32 width = VqWinGetTextWidth(p->text);
          // A piece without width gets neither backing nor text, but y still advances, so blank
          // lines keep their row.
          if (width != 0) {
            GfxDrawRectangle(x - 5, y - 14, width + 10, 16, 0, 1);
            VqWinDrawText(p->text, x, y, m->colour, 0);
          }
          y += 15;
        }
        VqWinFreeTextLines(pieces);
        continue;
      }
      const i32 width = VqWinGetTextWidth(line);
      if (width != 0) {
        GfxDrawRectangle(x - 4, y - 14, width + 8, 16, 0, 1);
        VqWinDrawText(line, x, y, m->colour, 0);
      }
      y += 15;
    }
  }
  VqWinSetFont(before);
  // Expiry comes after drawing, so a message is drawn at least once even if its time ran out, or
  // TextExpireMessages cleared it, since the last frame.
  Expire(&gLines);
}

void TextDrawEventMessages() {
  if (!gEvents.head) return;
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const FontId before = VqWinSetFont(kFont);
  const i32 x = Open(UIStateNewStats) || Open(UIStateQuestNotice) ? 100 : 15;
  i32 r = 0;
  for (const TextMessage* m = gEvents.head; m; m = m->next, ++r) {
    for (u32 i = 0; i < m->lineCount; ++i) {
      // Messages stack upwards from the bottom, 25 pixels apart, with the oldest lowest. At a
      // height of 480 the first line of message 0 has its baseline at 365 and that of message 1 at
      // 340. The unsigned line term is cast so that the sum stays signed.
      const i32 y = h - 115 - 25 * r - static_cast<i32>(25 * i / 2);
      const i32 width = VqWinGetTextWidth(m->lines[i]);
      GfxDrawRectangle(x - 5, y - 14, width + 10, 16, 0, 1);
      VqWinDrawText(m->lines[i], x, y, m->colour, 0);
    }
  }
  VqWinSetFont(before);
  Expire(&gEvents);
}

// Frees nothing itself. An expiry of 0 lies before practically any tick, so the next
// TextDrawMessages draws these messages one last time and its Expire call removes them. Event
// messages are not affected.
void TextExpireMessages() {
  for (TextMessage* m = gLines.head; m; m = m->next) m->expiryTick = 0;
}

void TextFreeMessagesAndHistory() {
  FreeList(&gLines);
  FreeList(&gEvents);
  FreeList(&gHistory);
}

// ---- server messages ----

bool TextConvertChatText(const char* text, u32 language, char16_t* out) {
  return TextConvertChatTextFor(text, language, static_cast<u32>(StringTableGetLanguage()), out);
}

// Returns false when the reader cannot be expected to read the text; out has been written by then,
// so callers must go by the result. out needs room for 257 characters. A null text converts to an
// empty one and succeeds.
bool TextConvertChatTextFor(const char* text, u32 language, u32 own, char16_t* out) {
  char copy[kChatText] = {};
  if (text) std::strncpy(copy, text, kChatText - 1);
  // These four languages go through the code page conversion. If the reader's language does not
  // match, only plain ASCII passes: with language 6 and own 1, "hello" is accepted, while a text
  // holding the character 0x3042 is refused.
  if (language == 6 || language == 7 || language == 9 || language == 12) {
    Unicode::codePageToUnicode(out, copy, kChatText);
    // Korean and English-with-Korean-chat read each other's texts.
    const bool same = own == language || (own == 7 && language == 12) || (own == 12 && language == 7);
    if (!same)
      for (const char16_t* c = out; *c; ++c)
        if (*c > 0x7F) return false;
    return true;
  }
  Unicode::win2Unicode(out, copy, kChatText);
  return true;
}

// Filters first, then shows. A player's line needs a roster entry without relation 4, the sender
// and text must pass the ignore list, and the text must be readable in the client's language. Only
// then does the kind choose between message line, overhead text and scroll.
void TextOnChatMessage(const ChatRecord* r) {
  if (!r) return;
  const u32 chatType = r->kind, language = r->a, unitType = r->b;
  // The server's own lines, a system text and the echo of one's own whisper,
  // name no speaker (unit id 0): no roster entry stands for them.
  const bool spoken = r->senderId != 0 || (chatType != 4 && chatType != 6);
  if (unitType == UNIT_PLAYER && spoken) {
    RosterEntry* e = RosterFind(r->senderId);
    if (!e || RosterOwnRelation4(e)) return;
  }
  // One byte longer than the 16 copied, so a name that fills its field is still terminated for
  // strlen and the ignore list.
  char name[17] = {};
  std::memcpy(name, r->name, std::min<size_t>(sizeof(r->name), 16));
  // The unit type comes from the message, so it is checked against CLIENT_UNIT_TYPES before it is
  // used for the lookup. The unit stays null when the type is out of range or the unit is not
  // known here.
  Unit* unit = unitType < CLIENT_UNIT_TYPES ? FindClientUnit(r->senderId, unitType) : nullptr;
  if ((unit && unit->eType == UNIT_PLAYER) || name[0]) {
    char sender[17] = {};
    // The roster name of a known player unit takes precedence over the name in the record, so the
    // ignore list is asked about the player actually found.
    std::strncpy(sender, unit && unit->eType == UNIT_PLAYER ? RosterGetUnitName(unit) : name, 16);
    if (ChatIgnoreList* list = ChatGetIgnoreList())
      if (list->IsIgnored(sender) || list->IsFiltered(r->text)) return;
  }
  char16_t text[kChatText] = {};
  if (!TextConvertChatText(r->text, language, text)) return;
  const U16 wideName = Widen(name, 16);
  const u32 nameLength = static_cast<u32>(std::strlen(name));
  // Only names of 1 to 15 characters are put in front of a text. With any other length the kinds
  // that use this flag show the body alone, and only up to 305 characters.
  const bool named = nameLength >= 1 && nameLength <= 15;
  const U16 body = text;
  switch (chatType) {
    case 1:
      if (unitType == 0 || unitType == 1) {
        Add(body, r->c);
      } else if (named) {
        // Head and tail are coloured separately, the name with 4 and the joining string plus body
        // with 0. Each has its own buffer because UITextAddColour changes the text in place and is
        // given the buffer's full size.
        char16_t head[kBuild] = {}, tail[kBuild] = {};
        Unicode::strncpy(head, wideName.c_str(), kBuild - 1);
        UITextAddColour(head, kBuild, 4);
        Unicode::strncpy(tail, (S(4048) + body).substr(0, kBuild - 1).c_str(), kBuild - 1);
        UITextAddColour(tail, kBuild, 0);
        Add(U16(head) + tail, r->c);
      } else if (body.size() <= 305) {
        Add(body, r->c);
      }
      break;
    case 2:
      if (named)
        Add(wideName + S(3654) + body, 2);
      else if (body.size() <= 305)
        Add(body, 2);
      break;
    case 4:
      Add(body, r->c);
      break;
    case 5:
      // The raw bytes and their language are passed on, not the converted text: overhead messages
      // store bytes, and DrawOverhead converts them when it draws.
      if (unit) TextSetUnitOverheadText(unit, r->text, language);
      break;
    case 6: {
      char16_t line[kBuild] = {};
      Unicode::strncpy(line, Format(3658, "ss", wideName.c_str(), body.c_str()).c_str(), kBuild - 1);
      // Colour codes in the name or the body are removed after joining, so the whole line appears
      // in colour 2.
      UITextStripColours(line);
      Add(line, 2);
      break;
    }
    case 7:
      ScrollMessageShow(body.c_str(), r->c);
      break;
    default:
      break;
  }
}

namespace {

const char16_t* MonsterName(u32 classId) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(classId));
  return row ? StringTableGetString(row->wNameStr) : nullptr;
}

// Returns null for an index at or past the table's end or for a missing row, and AddDeath then
// uses its line without a killer. The caller passes a 16-bit value, so the signed comparison never
// sees a negative number.
const char16_t* SuperUniqueName(u32 index) {
  if (static_cast<i32>(index) >= DataTablesGetSuperUniquesCount()) return nullptr;
  const SuperUniquesRecord* row = DataTablesGetSuperUniquesRecord(static_cast<i32>(index));
  return row ? StringTableGetString(row->wName) : nullptr;
}

const char16_t* ObjectName(u32 classId) {
  if (classId == 11) return StringTableGetString(3224);
  // The class comes from a message: compared unsigned, so a huge one is refused too.
  const i32 count = DataTablesGetObjectsCount();
  if (count <= 0 || classId >= static_cast<u32>(count)) return nullptr;
  const ObjectsRecord* row = DataTablesGetObjectsRecord(static_cast<i32>(classId));
  return row ? row->wszName : nullptr;
}

// Name1 + the joining text + the killer, unless that runs to 306 characters.
void AddKill(const U16& name1, u16 join, const char16_t* killer, u32 colour) {
  // The first name is counted as 16 characters whatever its length; callers pass at most 15. A
  // joining text of 20 with a killer of 269 gives 305 and is shown, while a killer of 270 gives
  // 306 and the message is left out.
  const U16 j = S(join), k = U16(killer).substr(0, kBuild);
  if (j.size() + k.size() + 16 >= 306) return;
  Add(name1 + j + k, colour);
}

// Byte 7 selects the killer's kind: 0 reads a name at byte 24, 1 a monster and 2 an object.
// Whenever no name can be found, string 3649 is shown, which needs no killer.
void AddDeath(const u8* m, const U16& name1, u32 colour) {
  const u32 parameter = KLoad32(m + 3);
  switch (m[7]) {
    case 0: {
      const U16 name2 = Widen(reinterpret_cast<const char*>(m + 24), 15);
      if (!name2.empty())
        AddKill(name1, 3648, name2.c_str(), colour);
      else
        AddKill(name1, 3649, u"", colour);
      return;
    }
    case 1: {
      // For a monster the bytes at 24 hold a number, not a name. Zero means an ordinary monster,
      // whose class is in the parameter; any other value is a row of the superunique table, and
      // the joining string changes with it.
      const u16 unique = KLoad16(m + 24);
      const char16_t* killer = unique == 0 ? MonsterName(parameter) : SuperUniqueName(unique);
      if (killer)
        AddKill(name1, unique == 0 ? 3647 : 3648, killer, colour);
      else
        AddKill(name1, 3649, u"", colour);
      return;
    }
    case 2:
      if (const char16_t* killer = ObjectName(parameter)) {
        AddKill(name1, 3647, killer, colour);
        return;
      }
      break;
    default:
      break;
  }
  AddKill(name1, 3649, u"", colour);
}

// The subject is known only by its id, so the name comes from the roster and stays empty when
// there is no entry. The result goes to the event lines, not to the message lines as with the
// other codes.
void AddRelation(const u8* m, u32 colour) {
  const u32 id = KLoad32(m + 3);
  RosterEntry* e = RosterFind(id);
  const U16 name = e ? Widen(e->name, 15) : U16();
  const u32 sub = m[7];
  // Sub-codes 3 and 4 are shown even for a player with relation 4; the others are suppressed for
  // such a player.
  if (sub != 3 && sub != 4 && e && RosterOwnRelation4(e)) return;
  U16 line;
  switch (sub) {
    case 1: line = Format(10106, "s", name.c_str()); break;
    case 2: line = Format(10107, "s", name.c_str()); break;
    case 3:
      line = name + S(4026);
      SoundPlayAtUnit(16, nullptr, 0, 0, 0);
      break;
    case 4: line = name + S(4027); break;
    case 5: line = name + S(4028); break;
    case 6: line = name + S(4029); break;
    case 7: line = name + S(4030); break;
    case 8: line = S(4031) + name; break;
    case 9: line = name + S(4032); break;
    case 10: line = Format(10108, "s", name.c_str()); break;
    case 11: line = Format(10109, "s", name.c_str()); break;
    default: break;
  }
  TextAddEventMessage(line.substr(0, kBuild - 1).c_str(), colour);
}

}  // namespace

// Byte 1 is the code, byte 2 the colour, bytes 3 to 6 a parameter, byte 7 a sub-code, and names
// start at bytes 8 and 24. Both names are read before the code is looked at, so 39 bytes must be
// readable for every code.
void TextOnEventMessage(const u8* m) {
  if (!m) return;
  const u32 code = m[1], colour = m[2];
  const U16 name1 = Widen(reinterpret_cast<const char*>(m + 8), 15);
  const U16 name2 = Widen(reinterpret_cast<const char*>(m + 24), 15);
  const i32 parameter = static_cast<i32>(KLoad32(m + 3));
  switch (code) {
    case 0: Add(name1 + S(3639), colour); break;
    case 1: Add(name1 + S(3640), colour); break;
    case 2: {
      Unit* own = GetPlayerUnit();
      const char* ownName = own && own->eType == UNIT_PLAYER ? RosterGetUnitName(own) : nullptr;
      // Both names have been through Widen with the same length of 15, so a longer own name is cut
      // the same way and still compares equal.
      if (ownName && Widen(ownName, 15) == name1)
        Add(U16(), colour);
      else if (!name2.empty())
        Add(Format(3643, "ss", name1.c_str(), name2.c_str()), colour);
      else
        Add(Format(3641, "s", name1.c_str()), colour);
      break;
    }
    case 3:
      if (!name2.empty())
        Add(Format(3644, "ss", name1.c_str(), name2.c_str()), colour);
      else
        Add(Format(3642, "s", name1.c_str()), colour);
      break;
    case 4: Add(name1 + S(3645), colour); break;
    case 5: Add(name1 + S(3646), colour); break;
    case 6: AddDeath(m, name1, colour); break;
    case 7: AddRelation(m, colour); break;
    case 8: Add(name1 + S(4044), colour); break;
    case 9: Add(S(4047), colour); break;
    case 10: Add(name1.empty() ? S(4135) : name1 + S(4134), colour); break;
    case 11: Add(Format(1691, "s", name1.c_str()), colour); break;
    case 13: Add(name1 + S(3652), colour); break;
    case 15: Add(FormatNumber(3651, parameter), colour); break;
    case 16: Add(S(10808), colour); break;
    case 17: Add(FormatNumber(11004, parameter), colour); break;
    case 18:
      Add(S(11005), colour);
      if (ClientGetCurrentAct()) {
        ViewStartShake(6, 4000, 10000, 4000);
        SoundPlayAtUnit(4640, nullptr, 0, 0, 0);
      }
      break;
    default: break;
  }
}

// ---- the message log window ----

namespace {
// Closes through the UI state instead of calling TextCloseMessageLog, so the state and the window
// stay in step.
i32 CloseLog() {
  SetUIState(UIStateMessageLog, 1, 0);
  return 1;
}
}  // namespace

// Positions follow from the screen size at opening: on 640 by 480 the dialog is 620 by 350 and the
// closing line sits at 315. If the dialog cannot be created, both pointers stay null and a later
// call can try again.
void TextOpenMessageLog() {
  if (gLogDialog) return;
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  gLogDialog = DialogCreate(5, 30, CloseLog, nullptr, 0, 0, 0, w - 20, h - 130, 0, 0);
  if (!gLogDialog) return;
  DialogSetSelectStyle(gLogDialog, 1);
  DialogAddLine(gLogDialog, StringTableGetString(4035), 21, 0, 4, 1, nullptr, 0);
  DialogAddLine(gLogDialog, StringTableGetString(4144), h - 165, 0, 0, 1, CloseLog, 1);
  gLogList = new ListBoxWrapper(5, 65, w - 20, h - 200, 2, 0, kFont, nullptr, 1);
  // The dialog uses the list box, but this code owns it: TextCloseMessageLog deletes it once the
  // dialog is closed.
  DialogAddWidget(gLogDialog, gLogList, 0, 0);
  TextFillMessageLog();
  DialogSetSelection(gLogDialog, -1);
}

void TextCloseMessageLog() {
  // The panels' free-all may have dropped the dialog already.
  if (gLogDialog && DialogGetCurrent() == gLogDialog) DialogClose(gLogDialog);
  // Cleared even when DialogClose was not called, because the pointer may refer to a dialog that
  // is already gone, and TextOpenMessageLog refuses to open while it is set.
  gLogDialog = nullptr;
  delete gLogList;
  gLogList = nullptr;
}

// The sizes are fixed when the log opens, so an open log is closed and opened again through its UI
// state; TextOpenMessageLog refills it from the history.
void TextOnResolutionChange() {
  if (!gLogDialog) return;
  SetUIState(UIStateMessageLog, 1, 0);
  SetUIState(UIStateMessageLog, 0, 0);
}

// Rebuilds all rows, newest first as the history is chained. Six line slots are passed for each
// message, with null for those unused, so TextMessage must keep at least six.
void TextFillMessageLog() {
  if (!gLogList) return;
  gLogList->Clear();
  for (const TextMessage* m = gHistory.head; m; m = m->next)
    gLogList->AddRow(m->lines[0], m->lines[1], m->lines[2], m->lines[3], m->lines[4], m->lines[5], 0, m->colour, 0,
                     kFont);
}

// ---- overhead texts ----

void TextSetUnitOverheadText(Unit* unit, const char* text, u32 language) {
  // Replaces the unit's present text; a null or empty text just removes it. The unit holds the
  // only pointer to its message, so the old one is freed before the field is overwritten.
  if (!unit) return;
  if (unit->pOverheadMsg) TextFreeOverheadMessage(unit->pOverheadMsg);
  unit->pOverheadMsg = nullptr;
  if (!text || !text[0]) return;
  unit->pOverheadMsg = ChatAllocMessage(nullptr, text, gOverheadFrame);
  if (unit->pOverheadMsg) ChatSetLanguage(unit->pOverheadMsg, static_cast<u8>(language));
  if (gReport) {
    char16_t wide[kChatText] = {};
    Unicode::win2Unicode(wide, text, kChatText);
    const std::string line = "overhead " + std::to_string(unit->eType) + " " + std::to_string(unit->dwUnitId) +
                             " \"" + Utf8(wide) + "\"";
    gReport(line.c_str());
  }
}

void TextOnClearOverheadMessage(u32 unitType, u32 unitId) {
  Unit* unit = unitType < CLIENT_UNIT_TYPES ? FindClientUnit(unitId, unitType) : nullptr;
  if (!unit) return;
  if (unit->pOverheadMsg) TextFreeOverheadMessage(unit->pOverheadMsg);
  unit->pOverheadMsg = nullptr;
}

void TextOnMonsterOverheadString(Unit* monster, u16 stringId) {
  char digits[8];
  // A monster's text is the string id in decimal, which DrawOverhead turns back into a number.
  // Eight bytes hold the longest case, 65535 and its terminator.
  std::snprintf(digits, sizeof(digits), "%u", stringId);
  TextSetUnitOverheadText(monster, digits, 0);
}

void TextFreeOverheadMessage(ChatMessage* message) {
  if (!message) return;
  // The display lines hang on the message, so they are fetched and freed while it still exists.
  TextFreeLineList(static_cast<TextLine*>(ChatGetDisplayData(message)));
  ChatFreeMessage(nullptr, message);
}

namespace {

struct SubtitleRow {
  u16 sound, string;
};
// Per player class; rows the kit voices.
constexpr SubtitleRow kPlayerSubtitles[7][3] = {
    {{2953, 1069}, {2954, 1070}, {2937, 1072}},
    {}, {}, {}, {}, {}, {},
};
constexpr SubtitleRow kMonsterSubtitles[] = {{4615, 22697}, {4625, 22698}, {4612, 1069},
                                             {4616, 1069},  {4613, 1087},  {4619, 1087}};

// The string ids a player's text may refer to by number. For any other id DrawOverhead draws
// nothing.
bool PlayerStringShown(i32 id) {
  return (id >= 1069 && id <= 1295) || (id >= 21895 && id <= 22037) || id == 10916 || id == 21894;
}

// The box of one unit's text above (x, y).
void DrawOverheadBox(const char16_t* text, i32 x, i32 y, Unit* unit) {
  ChatMessage* message = unit->pOverheadMsg;
  if (ChatGetEndFrame(message) < gOverheadFrame) {
    // Drawn once more from the converted copy after the message goes.
    TextFreeOverheadMessage(message);
    unit->pOverheadMsg = nullptr;
  }
  const FontId before = VqWinSetFont(kFont);
  TextBox box{};
  u32 count = 0;
  // box itself lives on the stack and only its line list is allocated, so the end of the function
  // frees the lines and must not call TextBoxFree.
  box.lines = VqWinWrapText(text, &count, 180);
  box.lineCount = static_cast<i32>(count);
  TextBoxMeasure(&box);
  TextRect r{};
  r.left = x - box.width / 2;
  // Keeps the box's bottom 47 pixels above y for any number of lines. One line gives a top of y -
  // 68 and a height of 21, two lines y - 83 and 36.
  r.top = y - 50 - 15 * box.lineCount - 3;
  r.right = r.left + box.width;
  r.bottom = r.top + box.height;
  bool draw = true;
  // Once all slots are taken, further boxes are drawn where they are, without a search. If a slot
  // is free but no position is, the box is left out for this frame and takes no slot.
  if (gPlacedCount < TEXT_PLACED_BOXES) draw = TextPlaceBox(gPlacedCount, &r);
  if (draw) {
    ++gPlacedCount;
    TextDrawBox(&box, r.left, r.top);
  }
  TextFreeLineList(box.lines);
  VqWinSetFont(before);
}

// A player's message holds either chat text or two 0xFF bytes followed by a string id in decimal;
// for other units it is always a decimal id. Anything that does not parse, or is out of range, is
// not drawn.
void DrawOverhead(Unit* unit, bool player) {
  ChatMessage* message = unit ? unit->pOverheadMsg : nullptr;
  if (!message) return;
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  i32 x = UnitGetPixelX(unit) - ViewGetRawOriginX();
  i32 y = UnitGetPixelY(unit) - ViewGetRawOriginY() - (player ? 30 : 10);
  const u32 shift = ViewGetShiftMode();
  if (shift == 3) return;
  // A panel covers half the screen in modes 1 and 2, so positions move by a quarter of the width:
  // 160 pixels at 640.
  if (shift == 1) x -= w / 4;
  if (shift == 2) x += w / 4;
  // Units far outside the view are skipped before any conversion. The 100 pixels at each side let
  // a box show whose unit is just past the edge.
  if (!(0 < y && y < h && -100 < x && x < w + 100)) return;
  char raw[CHAT_TEXT_SIZE];
  ChatCopyText(message, raw);
  char16_t text[kChatText] = {};
  const auto* bytes = reinterpret_cast<const u8*>(raw);
  if (player && bytes[0] == 0xFF && bytes[1] == 0xFF) {
    char* end = nullptr;
    const long id = std::strtol(raw + 2, &end, 10);
    // end still pointing at the start means that no digit was read, which tells a malformed text
    // from a real number.
    if (end == raw + 2 || !PlayerStringShown(static_cast<i32>(id))) return;
    Unicode::strncpy(text, StringTableGetString(static_cast<u16>(id)), kOverheadCut);
    text[kOverheadCut] = 0;
  } else if (player) {
    if (!TextConvertChatText(raw, ChatGetLanguage(message), text)) return;
  } else {
    char* end = nullptr;
    const long id = std::strtol(raw, &end, 10);
    if (end == raw || id < 1 || id > 65534) return;
    Unicode::strncpy(text, StringTableGetString(static_cast<u16>(id)), kOverheadCut);
    text[kOverheadCut] = 0;
  }
  DrawOverheadBox(text, x, y, unit);
}

}  // namespace

// Only languages 6, 7 and 9 get subtitles. The range of sound rows is a quick refusal ahead of the
// table search, so a new table entry outside 2934 to 4656 would never be found.
void TextShowSpeechSubtitle(Unit* unit, u32 soundRow) {
  if (!unit) return;
  const i32 language = StringTableGetLanguage();
  if (language != 6 && language != 7 && language != 9) return;
  if (soundRow < 2934 || soundRow > 4656) return;
  char text[32];
  if (unit->eType == UNIT_PLAYER) {
    const u32 cls = static_cast<u32>(unit->dwClassId);
    if (cls >= 7) return;
    for (const SubtitleRow& row : kPlayerSubtitles[cls])
      if (row.sound == soundRow && row.string) {
        // Each -1 printed with %c becomes the byte 0xFF, giving the prefix DrawOverhead looks for.
        // Class 0 with sound 2953 produces FF FF followed by 1069. Monster texts below carry the
        // bare number.
        std::snprintf(text, sizeof(text), "%c%c%d", -1, -1, row.string);
        TextSetUnitOverheadText(unit, text, static_cast<u32>(language));
        return;
      }
  } else if (unit->eType == UNIT_MONSTER) {
    for (const SubtitleRow& row : kMonsterSubtitles)
      if (row.sound == soundRow) {
        std::snprintf(text, sizeof(text), "%d", row.string);
        TextSetUnitOverheadText(unit, text, static_cast<u32>(language));
        return;
      }
  }
}

void TextDrawPlayerOverhead(Unit* unit) { DrawOverhead(unit, true); }
void TextDrawOtherOverhead(Unit* unit) { DrawOverhead(unit, false); }

// Measures in the current font, so callers select it first. The 20 extra pixels are the 10 pixel
// margins TextDrawBox leaves at each side: three lines with a widest of 100 give 120 by 51.
void TextBoxMeasure(TextBox* box) {
  i32 widest = 0;
  for (TextLine* l = box->lines; l; l = l->next) widest = std::max(widest, VqWinGetTextWidth(l->text));
  box->width = static_cast<u16>(widest + 20);
  box->height = static_cast<u16>(15 * box->lineCount + 6);
  box->scrollOffset = 0;
  box->scrollSpeed = box->scrollRate;
}

void TextFreeLineList(TextLine* lines) { VqWinFreeTextLines(lines); }

void TextBoxFree(TextBox* box) {
  if (!box) return;
  TextFreeLineList(box->lines);
  delete box;
}

namespace {
// The comparisons are strict, so boxes that merely share an edge do not count as overlapping.
bool Meets(const TextRect& a, const TextRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool MeetsAny(const TextRect& r, u32 k) {
  for (u32 i = 0; i < k; ++i)
    if (Meets(r, gPlaced[i])) return true;
  return false;
}
}  // namespace

// Compares rect with the k boxes placed before it and, on success, records the final position in
// slot k. If the wanted place is taken it tries shifted ones, nearer ones first, and changes rect
// to the first that fits. On false neither rect nor the slot has changed.
bool TextPlaceBox(u32 k, TextRect* rect) {
  if (k >= TEXT_PLACED_BOXES) return false;
  if (k == 0 || !MeetsAny(*rect, k)) {
    gPlaced[k] = *rect;
    return true;
  }
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  // Each candidate keeps the box's own size.
  const i32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  static constexpr i32 kMultipliers[] = {1, 1, -1, 1, 1, -1, -1, -1};
  for (i32 dx = 50; dx <= 350; dx += 50)
    for (i32 dy = 35; dy <= 245; dy += 35)
      for (i32 m : kMultipliers) {
        TextRect c{rect->left + m * dx, rect->top + m * dy, 0, 0};
        c.right = c.left + width;
        c.bottom = c.top + height;
        // A shifted candidate must lie wholly on the screen and meet none of the first k boxes.
        if (c.left < 0 || c.right > w || c.top < 0 || c.bottom > h || MeetsAny(c, k)) continue;
        gPlaced[k] = c;
        *rect = c;
        return true;
      }
  return false;
}

// State 0 becomes 1 on the first draw, and a box in state 3 is not drawn. In shift modes a box is
// left out if it starts in the covered half or within 10 pixels of the middle.
void TextDrawBox(TextBox* box, i32 left, i32 top) {
  if (box->state == 0) box->state = 1;
  if (box->state == 3) return;
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const u32 shift = ViewGetShiftMode();
  if (shift == 3 || (shift == 1 && left > w / 2 - 10) || (shift == 2 && left < w / 2 + 10)) return;
  const i32 n = std::min(box->lineCount, 10);
  if (box->lineCount <= 0 || top < 0 || top + box->height >= h) return;
  GfxDrawRectangle(left, top + 4, box->width, box->height - 5, 0, 1);
  const FontId before = VqWinSetFont(kFont);
  i32 i = 0;
  for (TextLine* l = box->lines; l && i < n; l = l->next, ++i)
    VqWinDrawText(l->text, left + 10, top + 18 + 15 * (i + box->lineCount - n), 0, 0);
  VqWinSetFont(before);
}

u32 TextGetPlacedCount() { return gPlacedCount; }
u32 TextGetOverheadFrame() { return gOverheadFrame; }

// ---- speech ----

namespace {

constexpr u32 kSpeechFont = 8;
constexpr u32 kQuestFont = 13;
// Speed when a speech names none. Elapsed milliseconds are divided by 4, multiplied by the rate
// and divided by 1024: at rate 8 the text rises 8 pixel rows in 4096 ms, about two a second.
constexpr u16 kDefaultRate = 8;
constexpr u32 kKeyQuietMs = 100;
constexpr i32 kBackgroundHeight = 122;
constexpr i32 kDrawnBand = 94;
constexpr u32 kNpcModeDead = 12;
constexpr u32 kPlayerModeDeath = 0, kPlayerModeDead = 17;
constexpr const char* kProductKey = "Vharune II";
constexpr const char* kOptionValue = "Text Display Beta";
// Only these speeches tell the server that they have ended, and only when TextStartSpeech is
// called with reportEnd set.
constexpr u16 kReportedSpeeches[] = {127, 396, 20002, 20131, 20169};
constexpr u8 kMsgNpcEnd = 0x30, kMsgSpeechEnd = 0x31;

struct SpeechState {
  // Owned, and set only while a speech has text to run. BeginSpeech starts nothing new while it is
  // set, so whoever chains speeches must have ended the old one first.
  TextBox* speechBox;
  // Outlives speechBox: TextEndSpeech frees the box but leaves this set, and TextDrawAll clears it
  // after a frame in which nothing was kept.
  u32 speechActive;
  u32 npcTalking;
  u32 npcId;
  u32 objectId;
  u16 speechStringId;
  u32 reportEnd;
  u32 showSpeechText;
  // Shows the text of the current speech even if the player's option in showSpeechText is off.
  u32 forceShow;
  u32 noBackground;
  i32 boxLeft, boxTop;
  SoundHandle voiceHandle;
  i32 voiceRow;
  u32 skipRequested;
  u32 endedByClick;
  u32 inputRegistered, inputTick;
  TextSpeechEndFn endCallback;
  void* endArgument;
  u32 hoverRemembered, hoverUnitId;
  TextBox* questBox;
  u32 questBoxUntil, questBoxShown;
  i32 questBoxLeft, questBoxTop;
  TextList* npcTextList;
};
SpeechState gSpeech{};

void OnSpeechRightUp(void* p);
void OnSpeechClick(void* p);
void OnSpeechKeyDown(void* p);
void OnSpeechChar(void* p);
void OnSpeechSysKey(void* p);

// The length is written out again in both registration calls, so adding a row means changing all
// three places.
const WindowMessageHandler kSpeechInput[7] = {
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONUP, OnSpeechRightUp},
    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONDOWN, OnSpeechClick},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, OnSpeechClick},
    {WINHANDLER_KEYDOWN, PLAT_VK_ESCAPE, OnSpeechKeyDown},
    {WINHANDLER_KEYDOWN, PLAT_VK_SPACE, OnSpeechKeyDown},
    {WINHANDLER_MESSAGE, PLAT_WM_CHAR, OnSpeechChar},
    {WINHANDLER_MESSAGE, PLAT_WM_SYSKEYDOWN, OnSpeechSysKey},
};

void ReportSpeech(const char* what, u16 id, i32 skipped) {
  if (!gReport) return;
  char line[64];
  if (skipped < 0)
    std::snprintf(line, sizeof(line), "speech %s %u", what, id);
  else
    std::snprintf(line, sizeof(line), "speech %s %u skipped %d", what, id, skipped);
  gReport(line);
}

void RegisterSpeechInput() {
  if (gSpeech.inputRegistered) return;
  gSpeech.inputRegistered = 1;
  // Stamps the start of the quiet time in which SpeechKey swallows input without skipping.
  gSpeech.inputTick = PlatGetTickCount();
  if (PlatHwnd w = ClientGetMainWindow()) VqWinRegisterHandlerTable(w, kSpeechInput, 7);
}

void UnregisterSpeechInput() {
  if (!gSpeech.inputRegistered) return;
  gSpeech.inputRegistered = 0;
  if (PlatHwnd w = ClientGetMainWindow()) VqWinUnregisterHandlerTable(w, kSpeechInput, 7);
}

void ClearHoverRect() { HoverSetExclusionRect(nullptr); }

Unit* TalkingNpc() { return gSpeech.npcTalking ? FindClientUnit(gSpeech.npcId, UNIT_MONSTER) : nullptr; }

bool IsTalkingNpc(const Unit* unit) {
  return unit && gSpeech.npcTalking && unit->eType == UNIT_MONSTER && unit->dwUnitId == gSpeech.npcId;
}

void StopVoice() {
  if (gSpeech.voiceHandle) SoundStopById(gSpeech.voiceHandle);
  gSpeech.voiceHandle = 0;
  gSpeech.voiceRow = 0;
}

// The talking NPC goes back to the NPC menu.
void HandBackNpc() {
  const u32 id = gSpeech.npcId;
  // The id is copied and the flag cleared before the call, so anything the NPC menu runs that
  // comes back here already finds the talk over.
  gSpeech.npcTalking = 0;
  NpcMenuEndTalk(id);
}

void SpeechBoxAt(u32 inQuestLog) {
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  if (inQuestLog) {
    gSpeech.boxLeft = UIGetPanelOffsetX();
    gSpeech.boxTop = 261 - UIGetPanelOffsetY();
    gSpeech.noBackground = 1;
  } else {
    gSpeech.boxLeft = (w - TEXT_SPEECH_WIDTH) / 2;
    gSpeech.boxTop = 12;
    gSpeech.noBackground = 0;
  }
}

void BlockHover() {
  i32 w = 0, h = 0;
  ScreenSize(&w, &h);
  const HoverRect r{gSpeech.boxLeft - 10, gSpeech.boxTop, gSpeech.boxLeft + TEXT_SPEECH_WIDTH + 10,
                    std::min(gSpeech.boxTop + 182, h - 53)};
  HoverSetExclusionRect(&r);
}

// The box, the voice and the input table of a new speech (steps 4-5 of a
// start). A string missing from the tables, or without a line to show,
// starts nothing and its end callback runs as skipped.
void BeginSpeech(u16 stringId, Unit* npc, const char16_t* given = nullptr) {
  // The steps common to every start. The callers have already set the box position, the talking
  // NPC and the display flags, which BlockHover and the failure path below rely on.
  BlockHover();
  TextClearHoverUnit();
  gSpeech.speechStringId = stringId;
  if (gSpeech.speechBox) return;
  gSpeech.skipRequested = 0;
  const char16_t* text = given ? given : StringTableGetString(stringId);
  // TextParseSpeech measures its lines in the current font, so the speech font must be active
  // around it.
  const FontId before = VqWinSetFont(kSpeechFont);
  TextBox* box = text ? TextParseSpeech(text) : nullptr;
  VqWinSetFont(before);
  if (!box) {
    LogPrintf("speech string %u is missing or has no line to show; no speech", stringId);
    ClearHoverRect();
    ReportSpeech("end", stringId, 1);
    // A nonzero result means the callback has taken over what follows, so the NPC is not handed
    // back to the menu here.
    if (gSpeech.endCallback && gSpeech.endCallback(gSpeech.endArgument, 1, 0)) {
      // Nothing went on speaking (say the menu opened): the NPC no longer
      // holds the hover, or every later click would talk to it again.
      if (!gSpeech.speechBox) gSpeech.npcTalking = 0;
      return;
    }
    if (gSpeech.npcTalking) HandBackNpc();
    return;
  }
  gSpeech.speechBox = box;
  // Must come before the new voice is started, or it would silence that one too.
  SoundStopAllSpeech();
  if (const i32 row = DialogSpeechForString(stringId)) {
    if (npc) UnitSndStopMonsterSounds(npc);
    gSpeech.voiceHandle = SoundPlayAtUnit(row, GetPlayerUnit(), 0, 0, 0);
    gSpeech.voiceRow = row;
  }
  // State 0 makes ScrollSpeechBox set its start time on the first frame it handles, so time spent
  // before that, such as waiting for the voice, does not advance the text.
  box->state = 0;
  gSpeech.speechActive = 1;
  RegisterSpeechInput();
  ReportSpeech("start", stringId, -1);
}

// Draws one line clipped to the band's rows [top, top + rows).
void DrawClippedLine(const char16_t* text, i32 x, i32 baseline, i32 firstRow, i32 rows) {
  if (rows <= 0) return;
  VqWinDrawTextRows(text, x, baseline, firstRow, std::min(rows, TEXT_SPEECH_LINE));
}

// Scrolls the box by the layer clock and draws it; true when it is over.
bool ScrollSpeechBox(TextBox* box) {
  const u32 now = PlatGetTickCount();
  if (box->state == 0) {
    box->startTick = box->lastTick = now;
    box->scrollOffset = 0;
    box->state = 1;
  } else {
    const u32 elapsed = (now - box->startTick) / 4;
    // Several frames can fall within one step of the clock and would show the same offset. The
    // repeats are counted, and the step divided by that count becomes the amount added per
    // repeated frame: 16 ms with 4 repeats gives 4. interpolated starts again at 0 when the clock
    // moves.
    if (now == box->lastTick) {
      if (box->tickInterval)
        box->interpolated += box->tickInterval;
      else
        ++box->sameTickFrames;
    } else {
      box->interpolated = 0;
      if (!box->tickInterval && box->sameTickFrames > 0) box->tickInterval = (now - box->lastTick) / box->sameTickFrames;
      box->lastTick = now;
    }
    // Computed from the start time instead of being added up frame by frame, so the pace does not
    // depend on the frame rate. The offset is in 1024ths of a pixel row.
    box->scrollOffset = (elapsed + box->interpolated) * box->scrollSpeed;
  }
  // With the text hidden the offset still advances, so a speech lasts equally long and ends the
  // same way whether or not it is shown.
  const bool shown = gSpeech.showSpeechText || gSpeech.forceShow;
  const i32 left = gSpeech.boxLeft, top = gSpeech.boxTop;
  if (shown && !gSpeech.noBackground) {
    GfxDrawRectangle(left, top - 5, TEXT_SPEECH_WIDTH, kBackgroundHeight, 0, 1);
    UIDrawBoxFrame(UIRect{left - 1, top - 6, left + TEXT_SPEECH_WIDTH + 1, top + 117});
  }
  const i32 first = static_cast<i32>(box->scrollOffset / 1024);
  if (shown) {
    const FontId before = VqWinSetFont(kSpeechFont);
    const i32 x = left + 16;
    const i32 bottom = top + TEXT_SPEECH_BAND;
    i32 p = first, lastP = first;
    bool drewAny = false;
    const TextLine* previous = nullptr;
    // p tells how many rows a line has risen above the band's bottom. Each further line is
    // TEXT_SPEECH_LINE lower, and a negative p means that it and all after it have yet to enter.
    for (const TextLine* l = box->lines; l; l = l->next, p -= TEXT_SPEECH_LINE) {
      lastP = p;
      if (p < 0) break;
      if (p < kDrawnBand) {
        // The line above leaves the band at its top, the one below enters it.
        if (!drewAny && previous) {
          const i32 rows = TEXT_SPEECH_BAND - (p + TEXT_SPEECH_LINE);
          DrawClippedLine(previous->text, x, bottom - (p + TEXT_SPEECH_LINE), TEXT_SPEECH_LINE - rows, rows);
        }
        VqWinDrawText(l->text, x, bottom - p, 0, 0);
        drewAny = true;
        if (p < TEXT_SPEECH_LINE) {
          if (l->next) DrawClippedLine(l->next->text, x, bottom - (p - TEXT_SPEECH_LINE), 0, p);
          break;
        }
      }
      previous = l;
    }
    // The last line has no successor whose drawing would bring in its clipped remainder, so its
    // way out through the top of the band is drawn here.
    if (!drewAny && previous && lastP >= kDrawnBand && lastP < TEXT_SPEECH_BAND) {
      const i32 rows = TEXT_SPEECH_BAND - lastP;
      DrawClippedLine(previous->text, x, bottom - lastP, TEXT_SPEECH_LINE - rows, rows);
    }
    VqWinSetFont(before);
  }
  // The last line enters after (lineCount - 1) line heights and needs the whole band to leave:
  // five lines end after 4 * TEXT_SPEECH_LINE + TEXT_SPEECH_BAND rows. The minimum of 1 gives a
  // single line the time of two.
  const i32 end = std::max(box->lineCount - 1, 1) * TEXT_SPEECH_LINE + TEXT_SPEECH_BAND;
  return first > end;
}

// The brief input block that follows a speech's end.
void BlockInputBriefly() { UIReopenLockoutStamp(); }

// One frame of the running speech; 1 = keep it.
u32 TickSpeech(u32 skipRequested) {
  TextBox* box = gSpeech.speechBox;
  if (skipRequested) {
    box->state = 2;
    return 0;
  }
  // The text waits until its voice is really playing, except when the master volume is 0. The
  // handle is then dropped, so the end of the voice does not stop the scrolling again.
  if (gSpeech.voiceHandle && !SoundIsPlaying(gSpeech.voiceHandle) && VqSoundGetMasterVolume() != 0) return 1;
  gSpeech.voiceHandle = 0;
  if (!ScrollSpeechBox(box)) return 1;
  gSpeech.skipRequested = 1;
  if (!gSpeech.npcTalking) ClearHoverRect();
  const u16 id = gSpeech.speechStringId;
  TextEndSpeech();
  ReportSpeech("end", id, 0);
  // The callback may already have started the next speech. Its result decides whether the frame
  // counts as kept, and the cleanup below is skipped because it would undo the new speech's state.
  if (gSpeech.endCallback) return static_cast<u32>(gSpeech.endCallback(gSpeech.endArgument, 0, 0) != 0);
  if (gSpeech.questBoxShown)
    gSpeech.questBoxShown = 0;
  else if (gSpeech.npcTalking)
    HandBackNpc();
  BlockInputBriefly();
  gSpeech.npcTalking = 0;
  ClearHoverRect();
  UnregisterSpeechInput();
  return 0;
}

void FinishSpeech() {
  if (gSpeech.npcTalking)
    HandBackNpc();
  else
    TextEndSpeech();
  BlockInputBriefly();
  gSpeech.npcTalking = 0;
}

bool PlayerDead() {
  Unit* player = GetPlayerUnit();
  return player && player->eType == UNIT_PLAYER &&
         (player->dwMode == kPlayerModeDeath || player->dwMode == kPlayerModeDead);
}

void DrawSpeech(u32* kept) {
  if (!gSpeech.speechActive || !gSpeech.speechBox) return;
  if (gSpeech.speechBox->state != 0 && gSpeech.speechBox->state != 1) return;
  Unit* npc = gSpeech.npcTalking ? FindClientUnit(gSpeech.npcId, UNIT_MONSTER) : nullptr;
  // A dead player or a dead speaker ends the speech at once. The server is told and the NPC
  // released while npcTalking is still set, because FinishSpeech clears it.
  if (PlayerDead() || (npc && npc->dwMode == kNpcModeDead)) {
    if (gSpeech.npcTalking) {
      SendCmdDD(kMsgNpcEnd, UNIT_MONSTER, gSpeech.npcId);
      NpcMenuReleaseNpc(gSpeech.npcId);
    }
    const u16 id = gSpeech.speechStringId;
    FinishSpeech();
    ReportSpeech("end", id, 1);
    UnregisterSpeechInput();
    return;
  }
  *kept |= TickSpeech(gSpeech.skipRequested);
}

void FreeQuestBox() {
  TextBoxFree(gSpeech.questBox);
  gSpeech.questBox = nullptr;
  gSpeech.questBoxShown = 0;
}

bool AllBelow0x80(const char16_t* text, u32 n) {
  for (u32 i = 0; i < n; ++i)
    if (text[i] >= 0x80) return false;
  return true;
}

// Returns -1 for an unset slot or a key outside 0 to 0xDF, so callers can compare with an ordinary
// key without a false match.
i32 BoundKey(u32 command, u32 slot) {
  if (!KeyBindingIsSet(command, slot)) return -1;
  const i32 key = KeyBindingGetKey(command, slot);
  return key >= 0 && key < 0xE0 ? key : -1;
}

u32 SpeechKey(MSGPARAMS* m) {
  gSpeech.forceShow = 0;
  // During the first 100 ms input is swallowed without skipping, so the click or key that started
  // the speech cannot end it too. The unsigned subtraction stays right when the tick counter
  // wraps.
  if (PlatGetTickCount() - gSpeech.inputTick < kKeyQuietMs) {
    gSpeech.endedByClick = 0;
    UIWidgetSwallow(m);
    return 1;
  }
  if (TextSkipSpeech()) {
    UIWidgetSwallow(m);
    return 1;
  }
  return 0;
}

void OnSpeechRightUp(void* p) { UIWidgetSwallow(KMsgParams(p)); }

// A click on the talking NPC passes through to the game, and one on another unit skips the speech.
// With nothing under the cursor but a unit remembered, the click is swallowed if that unit is the
// talking NPC and passed on otherwise. A click on empty ground skips.
void OnSpeechClick(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  gSpeech.endedByClick = 1;
  if (Unit* under = GetHoverUnit()) {
    if (IsTalkingNpc(under)) return;
    SpeechKey(m);
    return;
  }
  if (gSpeech.hoverRemembered) {
    if (gSpeech.npcTalking && gSpeech.hoverUnitId == gSpeech.npcId) UIWidgetSwallow(m);
    return;
  }
  SpeechKey(m);
}

void OnSpeechKeyDown(void* p) { SpeechKey(KMsgParams(p)); }

void OnSpeechChar(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // The character bound to the automap passes through untouched, so the map can be toggled without
  // ending the speech.
  const i32 automap = BoundKey(CmdAutomap, 1);
  if (automap >= 0 && static_cast<i32>(m->wparam & 0xFFFF) == automap) return;
  SpeechKey(m);
}

void OnSpeechSysKey(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // Alt+F4 arrives as a system key; letting it pass keeps the usual way of closing the window
  // working during a speech.
  if ((m->wparam & 0xFFFF) == PLAT_VK_F4) return;
  OnSpeechChar(p);
}

}  // namespace

// The first line is the scroll rate, the rest is what is shown: "60", "Hello" and "you" on three
// lines give rate 60 and two lines. The caller owns the result and frees it with TextBoxFree.
TextBox* TextParseSpeech(const char16_t* text) {
  if (!text) return nullptr;
  auto* box = new TextBox{};
  box->scrollRate = kDefaultRate;
  TextLine** tail = &box->lines;
  const char16_t* s = text;
  for (u32 index = 0; *s; ++index) {
    u32 n = 0;
    while (s[n] && s[n] != 10 && n < TEXT_SPEECH_LINE_CHARS) ++n;
    const char16_t* line = s;
    s += n;
    if (*s == 10 && n < TEXT_SPEECH_LINE_CHARS) ++s;
    if (index == 0) {
      // The first line is consumed either way and never shown. A non-ASCII one leaves the default
      // rate, and one that is not a number parses as 0 and falls back to the default below.
      if (AllBelow0x80(line, n)) {
        char digits[TEXT_SPEECH_LINE_CHARS + 1] = {};
        for (u32 i = 0; i < n; ++i) digits[i] = static_cast<char>(line[i]);
        box->scrollRate = static_cast<u16>(std::strtoul(digits, nullptr, 10));
      }
      // No speech runs forever.
      if (box->scrollRate == 0) box->scrollRate = kDefaultRate;
      continue;
    }
    // Freed with the window library's line lists.
    auto* l = static_cast<TextLine*>(MEM_ALLOC(sizeof(TextLine)));
    l->next = nullptr;
    l->text = static_cast<char16_t*>(MEM_ALLOC(sizeof(char16_t) * (n + 1)));
    std::memcpy(l->text, line, sizeof(char16_t) * n);
    l->text[n] = 0;
    *tail = l;
    tail = &l->next;
    ++box->lineCount;
  }
  // A text of only a rate line has nothing to show. Null makes BeginSpeech treat it like a missing
  // string.
  if (box->lineCount == 0) {
    TextBoxFree(box);
    return nullptr;
  }
  TextBoxMeasure(box);
  return box;
}

void TextLoad() {
  // Overwrites the pointers without freeing them, so any earlier speech state must have gone
  // through TextUnload first.
  gSpeech = SpeechState{};
  u32 value = 1;
  if (!KRegLoadValue(kProductKey, kOptionValue, 0, &value)) value = 1;
  gSpeech.showSpeechText = value;
  TextScrollWindowReset();
}

// Frees the box directly instead of calling TextEndSpeech, so leaving sends no end-of-speech
// message to the server and does not run the end callback.
void TextUnload() {
  if (gSpeech.npcTextList) TextFreeList(gSpeech.npcTextList);
  gSpeech.npcTextList = nullptr;
  UnregisterSpeechInput();
  TextBoxFree(gSpeech.speechBox);
  gSpeech.speechBox = nullptr;
  FreeQuestBox();
  TextCloseMessageLog();
  TextFreeScrollImages();
  ClearHoverRect();
  TextFreeMessagesAndHistory();
  gSpeech.voiceHandle = 0;
  gSpeech.speechActive = 0;
  gSpeech.npcTalking = 0;
  gSpeech.endCallback = nullptr;
}

void TextSetSpeechTextOption(u32 value) {
  gSpeech.showSpeechText = value;
  KRegSaveValue(kProductKey, kOptionValue, 0, value);
}
u32 TextGetSpeechTextOption() { return gSpeech.showSpeechText; }

// Leaves forceShow alone, so the player's option normally decides whether an NPC's text is
// visible; the other two starts force it on.
void TextStartNpcSpeech(Unit* npc, u16 stringId, u32) {
  SpeechBoxAt(0);
  gSpeech.reportEnd = 0;
  ClientResetMouseState();
  StopVoice();
  if (!npc) {
    if (gSpeech.questBoxShown) FreeQuestBox();
    gSpeech.npcTalking = 0;
    gSpeech.npcId = 0;
  } else {
    // If a different NPC was still talking, the server is told and that NPC released before npcId
    // is overwritten, as its id would be lost afterwards. Another speech of the same NPC keeps the
    // conversation open.
    if (gSpeech.npcTalking && gSpeech.npcId != npc->dwUnitId && FindClientUnit(gSpeech.npcId, UNIT_MONSTER)) {
      SendCmdDD(kMsgNpcEnd, UNIT_MONSTER, gSpeech.npcId);
      NpcMenuReleaseNpc(gSpeech.npcId);
    }
    gSpeech.npcTalking = 1;
    gSpeech.npcId = npc->dwUnitId;
  }
  BeginSpeech(stringId, npc);
}

void TextStartSpeech(u16 stringId, u32 inQuestLog, u32 reportEnd) {
  SpeechBoxAt(inQuestLog);
  ClientResetMouseState();
  StopVoice();
  gSpeech.npcTalking = 0;
  gSpeech.forceShow = 1;
  gSpeech.reportEnd = 0;
  if (reportEnd)
    for (u16 id : kReportedSpeeches)
      if (id == stringId) gSpeech.reportEnd = 1;
  BeginSpeech(stringId, nullptr);
}

void TextStartSpeechOfText(const char16_t* text) {
  SpeechBoxAt(0);
  ClientResetMouseState();
  StopVoice();
  gSpeech.npcTalking = 0;
  gSpeech.forceShow = 1;
  gSpeech.reportEnd = 0;
  BeginSpeech(0, nullptr, text);
}

// Ends whatever speech or talk is running and returns 1, or returns 0 when there is none;
// SpeechKey swallows the input only for 1.
u32 TextSkipSpeech() {
  gSpeech.skipRequested = 1;
  if (!gSpeech.npcTalking && !gSpeech.speechActive) return 0;
  const u16 id = gSpeech.speechStringId;
  if (gSpeech.endCallback) {
    // The box goes before the callback runs, because a callback that starts the next speech would
    // be turned away by BeginSpeech while the old box exists.
    TextEndSpeech();
    ReportSpeech("end", id, 1);
    BlockInputBriefly();
    // Nonzero means the callback has taken over. npcTalking and the input handlers may now belong
    // to a new speech, so they are left alone.
    if (gSpeech.endCallback(gSpeech.endArgument, 1, gSpeech.endedByClick)) {
      gSpeech.endedByClick = 0;
      return 1;
    }
    if (gSpeech.npcTalking) HandBackNpc();
  } else {
    // Noted beforehand, since either branch may free the box and the report should appear only if
    // there was one.
    const bool box = gSpeech.speechBox != nullptr;
    if (gSpeech.npcTalking)
      HandBackNpc();
    else
      TextEndSpeech();
    if (box) ReportSpeech("end", id, 1);
    BlockInputBriefly();
  }
  gSpeech.npcTalking = 0;
  UnregisterSpeechInput();
  gSpeech.endedByClick = 0;
  return 1;
}

// Ends the text and voice but leaves speechActive, npcTalking and the callback to its callers.
// reportEnd is cleared after sending, so repeated calls report a speech once.
void TextEndSpeech() {
  TextBoxFree(gSpeech.speechBox);
  gSpeech.speechBox = nullptr;
  StopVoice();
  UnregisterSpeechInput();
  if (gSpeech.reportEnd) {
    SendCmdDD(kMsgSpeechEnd, 0xFFFFFFFFu, gSpeech.speechStringId);
    gSpeech.reportEnd = 0;
  }
}

void TextEndSpeechAndList() {
  const bool box = gSpeech.speechBox != nullptr;
  const u16 id = gSpeech.speechStringId;
  TextEndSpeech();
  if (box) ReportSpeech("end", id, 1);
  gSpeech.forceShow = 0;
  if (gSpeech.npcTextList) TextFreeList(gSpeech.npcTextList);
  gSpeech.npcTextList = nullptr;
}

// The callback stays in force for all later speeches until it is replaced or TextUnload clears it.
// argument is only stored, so it must stay valid that long.
void TextSetSpeechEndCallback(TextSpeechEndFn callback, void* argument) {
  gSpeech.endCallback = callback;
  gSpeech.endArgument = argument;
}

u32 TextIsNpcSpeechShown() { return gSpeech.speechBox ? 1 : 0; }
u32 TextIsSpeechActive() { return gSpeech.speechActive; }

// A talking NPC comes first; otherwise an active speech is credited to the object last named by a
// speech message. The result is null if that unit is no longer known to the client.
Unit* TextGetSpeakingUnit() {
  if (gSpeech.npcTalking) return FindClientUnit(gSpeech.npcId, UNIT_MONSTER);
  if (gSpeech.speechActive) return FindClientUnit(gSpeech.objectId, UNIT_OBJECT);
  return nullptr;
}

void TextSetHoverUnit(Unit* unit) {
  if (!unit) {
    TextClearHoverUnit();
    return;
  }
  gSpeech.hoverRemembered = 1;
  gSpeech.hoverUnitId = unit->dwUnitId;
}

void TextClearHoverUnit() {
  gSpeech.hoverRemembered = 0;
  gSpeech.hoverUnitId = 0;
}

TextList* TextGetNpcTextList() { return gSpeech.npcTextList; }

namespace {
// Speech ids and the titles they are listed under, ascending; the pairs
// below the split hold the ids under the split pair's id.
struct SpeechTitle {
  u16 speech;
  u16 title;
};
constexpr SpeechTitle kSpeechTitles[] = {
    {64, 3714}, {65, 3714}, {66, 3714}, {67, 3714}, {68, 3714}, {69, 3714}, {70, 3714},
    {71, 3714}, {72, 3714}, {73, 3714}, {74, 3714}, {75, 3714}, {76, 3714}, {77, 3714},
    {78, 3714}, {79, 3714}, {80, 3714}, {20173, 22641}, {20174, 22641}, {20175, 22641},
    {20176, 22641}, {20177, 22641}, {20178, 22641}, {20179, 22641}, {20180, 22641},
};
// Index of the first entry of the second group: 17 entries cover 64 to 80, and the next is 20173.
// Adding or removing a low id means changing this number.
constexpr u32 kSpeechTitleSplit = 17;
constexpr u16 kNoTitle = 3724;
}  // namespace

const char16_t* TextGetSpeechTitle(u16 stringId) {
  const u32 count = sizeof(kSpeechTitles) / sizeof(kSpeechTitles[0]);
  // Only one group is searched: 70 looks through entries 0 to 16 and 20175 through the rest. An id
  // without an entry gets the title kNoTitle.
  const bool low = stringId < kSpeechTitles[kSpeechTitleSplit].speech;
  for (u32 i = low ? 0 : kSpeechTitleSplit; i < (low ? kSpeechTitleSplit : count); ++i)
    if (kSpeechTitles[i].speech == stringId) return StringTableGetString(kSpeechTitles[i].title);
  return StringTableGetString(kNoTitle);
}

void TextShowQuestText(u16 stringId) {
  FreeQuestBox();
  const FontId before = VqWinSetFont(kQuestFont);
  auto* box = new TextBox{};
  const char16_t* text = StringTableGetString(stringId);
  u32 count = 0;
  box->lines = VqWinWrapText(text, &count, 180);
  box->lineCount = static_cast<i32>(count);
  TextBoxMeasure(box);
  VqWinSetFont(before);
  box->state = 1;
  gSpeech.questBox = box;
  // Shown for 200 ms per character plus 5 seconds: a text of 40 characters stays (40 + 25) * 200 =
  // 13000 ms.
  gSpeech.questBoxUntil = PlatGetTickCount() + (static_cast<u32>(Unicode::strlen(text)) + 25) * 200;
  gSpeech.questBoxShown = 1;
  gSpeech.questBoxLeft = 320 - box->width / 2;
  gSpeech.questBoxTop = 100 - box->height / 4;
}

// Byte 1 is the kind and bytes 2 to 5 the unit id. The text list starts at byte 6, so bytes 6, 8
// and 10 tested here lie inside it. Any kind other than 1 and 2 just drops the stored list.
void TextOnSpeechMessage(const u8* m) {
  if (!m) return;
  const u32 kind = m[1];
  const u32 id = KLoad32(m + 2);
  const u16 stringId = KLoad16(m + 10);
  if (kind == 1) {
    Unit* monster = FindClientUnit(id, UNIT_MONSTER);
    // A list with one entry of type 3 becomes a text over the monster's head and leaves the stored
    // list as it is. If the monster is not known here, the list is imported like any other.
    if (monster && m[6] == 1 && m[8] == 3) {
      TextOnMonsterOverheadString(monster, stringId);
      return;
    }
    if (gSpeech.npcTextList) TextFreeList(gSpeech.npcTextList);
    gSpeech.npcTextList = TextAllocList(nullptr);
    TextMsgList flat{};
    std::memcpy(flat.abBytes, m + 6, TEXT_MSG_LIST_BYTES);
    TextImportList(gSpeech.npcTextList, &flat);
    return;
  }
  if (kind == 2) {
    if (m[8] == 3) {
      TextShowQuestText(stringId);
      return;
    }
    gSpeech.objectId = id;
    TextStartSpeech(stringId, 0, 1);
    return;
  }
  if (gSpeech.npcTextList) TextFreeList(gSpeech.npcTextList);
  gSpeech.npcTextList = nullptr;
}

const TextBox* TextGetSpeechBox() { return gSpeech.speechBox; }
void TextGetSpeechBoxOrigin(i32* left, i32* top) {
  if (left) *left = gSpeech.boxLeft;
  if (top) *top = gSpeech.boxTop;
}
u32 TextGetSpeechStringId() { return gSpeech.speechStringId; }

// The order matters: the speech box reserves its area first, overhead texts then avoid it, and the
// speech is drawn over them. Message lines come later and the log last, on top.
void TextDrawAll() {
  ++gOverheadFrame;
  gPlacedCount = 0;
  if (gSpeech.speechActive && gSpeech.speechBox) {
    // The speech box takes slot 0.
    TextRect r{gSpeech.boxLeft, gSpeech.boxTop - 5, gSpeech.boxLeft + TEXT_SPEECH_WIDTH,
               gSpeech.boxTop - 5 + kBackgroundHeight};
    TextPlaceBox(0, &r);
    gPlacedCount = 1;
  }
  ClientForEachPlayerUnit(TextDrawPlayerOverhead);
  ClientForEachMonsterUnit(TextDrawOtherOverhead);
  ClientForEachObjectUnit(TextDrawOtherOverhead);
  u32 kept = 0;
  DrawSpeech(&kept);
  if (gSpeech.questBoxShown && gSpeech.questBox) {
    // The signed difference stays right when the tick counter wraps between showing and hiding,
    // which a plain comparison of the two ticks would not.
    if (static_cast<i32>(gSpeech.questBoxUntil - PlatGetTickCount()) > 0) {
      TextDrawBox(gSpeech.questBox, gSpeech.questBoxLeft, gSpeech.questBoxTop);
      kept = 1;
    } else {
      FreeQuestBox();
      gSpeech.npcTalking = 0;
    }
  }
  // The one place where a speech that ended during play becomes inactive. A visible quest box also
  // counts as kept and delays this until it is gone.
  if (gSpeech.speechActive && !kept) {
    gSpeech.forceShow = 0;
    gSpeech.npcTalking = 0;
    gSpeech.skipRequested = 1;
    gSpeech.speechActive = 0;
    UnregisterSpeechInput();
  }
  // A skip request lasts for one frame at most, so a key pressed while nothing was speaking cannot
  // cancel a later speech.
  gSpeech.skipRequested = 0;
  // Expiry happens inside these two calls, so while the log is open messages neither show nor
  // disappear. Overdue ones are drawn once after it closes.
  if (!Open(UIStateMessageLog)) {
    TextDrawMessages();
    TextDrawEventMessages();
  }
  if (gLogDialog) DialogDraw(gLogDialog);
}

void TextSetReportHook(TextReportFn fn) { gReport = fn; }
const TextMessage* TextGetMessages() { return gLines.head; }
const TextMessage* TextGetEventMessages() { return gEvents.head; }
const TextMessage* TextGetHistory() { return gHistory.head; }
u32 TextGetMessageCount() { return gLines.count; }
u32 TextGetEventCount() { return gEvents.count; }
u32 TextGetHistoryCount() { return gHistory.count; }
