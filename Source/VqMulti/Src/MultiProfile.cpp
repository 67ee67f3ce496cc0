// The player profile panes. A profile is three values the online service
// keeps per account; reading one waits in a popup the player may cancel.
#include "VqMulti/Src/MultiProfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiLadder.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

// The keys, the sizes, g.out and g.fields share one index: 0 sex, 1 location, 2 description.
// Reordering one of them alone would put a value in a buffer of the wrong size.
const char* const kKeys[3] = {"profile\\sex", "profile\\location", "profile\\description"};
constexpr u32 kSizes[3] = {PROFILE_SEX_BYTES, PROFILE_LOCATION_BYTES, PROFILE_DESCRIPTION_BYTES};
constexpr u16 kWaitText = 5243, kTitleText = 5266;
constexpr u16 kLabels[4] = {5267, 5268, 5270, 5271};
constexpr u32 kNameBytes = 16;

struct Profile {
  u32 mode = 0;
  char characterName[kNameBytes] = {};
  u32 hardcore = 0, expansion = 0;
  bool readCancelled = false;
  // Goes up by one for a new read and steps over 0 when it wraps: after 4294967295 comes 1.
  u32 requestId = 0;
  // The read in flight: its buffers.
  char* out[3] = {};
  ControlRecord* fields[3] = {};
};
Profile g;

std::u16string Wide(const char* text) {
  char16_t buffer[PROFILE_DESCRIPTION_BYTES + 8];
  Unicode::win2Unicode(buffer, text ? text : "", PROFILE_DESCRIPTION_BYTES + 8);
  return buffer;
}

const char* OwnAccount() {
  StartOptions* o = MultiGetOptions();
  return o ? launchfields::Account(o) : "";
}

void ReadCancel() { g.readCancelled = true; }

// The test handed to MultiWait. A cancel ends the wait, and so does a client without the call,
// since no answer could come then.
bool ReadOver() {
  if (g.readCancelled) return true;
  const GhClientInterface* client = MultiClient();
  if (!client || !client->getProfileValues) return true;
  return client->getProfileValues(3, g.requestId, g.out, kSizes) != 0;
}

void Remember(const char* characterName, u32 hardcore, u32 expansion) {
  std::snprintf(g.characterName, sizeof(g.characterName), "%s", characterName ? characterName : "");
  g.hardcore = hardcore;
  g.expansion = expansion;
}

void Labels() {
  for (u32 i = 0; i < 4; ++i)
    if (ControlRecord* label = MultiPaneAddControl(139 + i))
      VqWinTextBoxAddLine(label, StringTableGetString(kLabels[i]), 4, 0, 0);
  if (ControlRecord* title = MultiPaneAddControl(146))
    VqWinTextBoxAddLine(title, StringTableGetString(kTitleText), 4, 0, 0);
}

void AddText(ControlRecord* box, const char* text) {
  if (box) VqWinTextBoxAddLine(box, Wide(text).c_str(), 4, 0, 0);
}

}  // namespace

// True means that the player did not cancel, not that values arrived: with no client the three
// strings stay empty and the result is still true.
bool ProfileRead(const char* account, char* sex, char* location, char* description) {
  sex[0] = location[0] = description[0] = 0;
  const GhClientInterface* client = MultiClient();
  // A fresh id each read: a reply that comes after its read was cancelled
  // answers an id no longer asked for and is never taken.
  if (++g.requestId == 0) ++g.requestId;
  if (client && client->readProfile) client->readProfile(account, 3, g.requestId, kKeys);
  // Reset before the popup opens, or a cancel left from an earlier read would end this one at
  // once.
  g.readCancelled = false;
  // ReadOver passes these buffers to the client, so they must be set before the wait starts.
  g.out[0] = sex;
  g.out[1] = location;
  g.out[2] = description;
  MultiPopupWait(StringTableGetString(kWaitText), ReadCancel);
  MultiWait(ReadOver);
  MultiPopupClose();
  // The buffers belong to the caller and may be gone once it returns, so no pointer to them is
  // kept past the wait.
  for (char*& o : g.out) o = nullptr;
  return !g.readCancelled;
}

bool ProfileWrite(const char* account, const char* sex, const char* location, const char* description) {
  const GhClientInterface* client = MultiClient();
  const char* values[3] = {sex, location, description};
  return client && client->writeProfile && client->writeProfile(account, 3, kKeys, values) != 0;
}

// The read comes before the old pane closes, so a cancelled wait leaves that pane open.
void ProfileEditOpen(const char* characterName, u32 hardcore, u32 expansion) {
  MultiButtonsRelease();
  char sex[PROFILE_SEX_BYTES], location[PROFILE_LOCATION_BYTES], description[PROFILE_DESCRIPTION_BYTES];
  if (!ProfileRead(OwnAccount(), sex, location, description)) return;
  MultiPaneClose();
  // Must follow MultiPaneClose, which ends by showing the information area again.
  MultiInfoHide();
  // Set after MultiPaneClose, which goes through ProfilePaneClosed and would put the mode back to
  // 0.
  g.mode = 2;
  MultiPaneAddControl(129);
  AddText(MultiPaneAddControl(130), OwnAccount());
  const char* values[3] = {sex, location, description};
  for (u32 i = 0; i < 3; ++i) {
    g.fields[i] = MultiPaneAddControl(131 + i);
    if (!g.fields[i]) continue;
    VqWinEditBoxSetCapacity(g.fields[i], static_cast<i32>(kSizes[i]));
    VqWinEditBoxSetText(g.fields[i], Wide(values[i]).c_str());
  }
  if (ControlRecord* cancel = MultiPaneAddControl(143)) VqWinSetEscapeButton(cancel);
  MultiPaneAddControl(144);
  if (!MultiIsOpenCharacter()) MultiPaneAddControl(145);
  Labels();
  // Tab runs through fields 0, 1, 2 and back to 0: for i = 2, (2 + 1) % 3 is 0.
  for (u32 i = 0; i < 3; ++i)
    if (g.fields[i] && g.fields[(i + 1) % 3]) VqWinEditBoxLinkTab(g.fields[i], g.fields[(i + 1) % 3]);
  if (!sex[0] && !location[0] && !description[0]) {
    if (g.fields[0]) VqWinSetFocus(g.fields[0]);
  } else if (g.fields[2]) {
    VqWinSetFocus(g.fields[2]);
    VqWinEditBoxSelectAll(g.fields[2]);
  }
  Remember(characterName, hardcore, expansion);
  LogPrintf("Lobby: profile edit %s", OwnAccount());
}

void ProfileViewOpen(const char* channelName, const char* characterName, u32 hardcore, u32 expansion) {
  // A string of its own, so the name stays valid through the wait and the closing of the old pane.
  const std::string account = MultiWhisperTarget(channelName ? channelName : "");
  MultiButtonsRelease();
  char sex[PROFILE_SEX_BYTES], location[PROFILE_LOCATION_BYTES], description[PROFILE_DESCRIPTION_BYTES];
  if (!ProfileRead(account.c_str(), sex, location, description)) return;
  MultiPaneClose();
  MultiInfoHide();
  g.mode = 1;
  for (ControlRecord*& f : g.fields) f = nullptr;
  MultiPaneAddControl(134);
  AddText(MultiPaneAddControl(135), account.c_str());
  AddText(MultiPaneAddControl(136), sex);
  AddText(MultiPaneAddControl(137), location);
  if (ControlRecord* box = MultiPaneAddControl(138)) {
    // One line per piece between carriage returns and line feeds.
    std::string piece;
    // The loop runs onto the terminator itself, which flushes the last piece before the break:
    // "ab\ncd" adds "ab" at the line feed and "cd" at the end. An empty description still adds one
    // empty line.
    for (const char* c = description;; ++c) {
      if (*c == '\r' || *c == '\n' || *c == 0) {
        AddText(box, piece.c_str());
        piece.clear();
        if (*c == 0) break;
      } else {
        piece += *c;
      }
    }
  }
  if (ControlRecord* ok = MultiPaneAddControl(144)) VqWinSetEscapeButton(ok);
  if (!MultiIsOpenCharacter()) MultiPaneAddControl(145);
  Labels();
  if (ControlRecord* input = MultiChatInput()) VqWinSetFocus(input);
  Remember(characterName, hardcore, expansion);
  LogPrintf("Lobby: profile view %s", account.c_str());
}

void ProfileClose() {
  MultiPaneClose();
  g.mode = 0;
  MultiQuitAsDefault();
  if (ControlRecord* input = MultiChatInput()) VqWinSetFocus(input);
}

void ProfileOkPressed() {
  if (g.mode == 2) {
    // Each buffer has the largest size, 200 bytes, while kSizes limits the conversion. A field
    // that could not be made is written as an empty string.
    char values[3][PROFILE_DESCRIPTION_BYTES] = {};
    for (u32 i = 0; i < 3; ++i)
      if (g.fields[i]) Unicode::unicode2Win(values[i], VqWinEditBoxGetText(g.fields[i]), kSizes[i]);
    if (!ProfileWrite(OwnAccount(), values[0], values[1], values[2])) {
      LogPrintf("Lobby: the profile could not be written; the pane stays");
      return;
    }
  }
  ProfileClose();
}

void ProfileLadderPressed() {
  // Copied before the pane closes, so the lookup below does not depend on what the calls in
  // between do to g.
  const std::string name = g.characterName;
  const u32 hardcore = g.hardcore, expansion = g.expansion;
  ProfileClose();
  // Expansion 1 with hardcore 0 gives base 27; expansion 0 with hardcore 1 gives base 0. The
  // ladder must be open before LadderLookup, which works on the open one.
  LadderOpen(expansion ? (hardcore ? LADDER_EXPANSION_HARDCORE : LADDER_EXPANSION_SOFTCORE)
                       : (hardcore ? LADDER_CLASSIC_HARDCORE : LADDER_CLASSIC_SOFTCORE),
             expansion != 0);
  LadderLookup(name.c_str(), hardcore != 0, expansion != 0);
}

u32 ProfileMode() { return g.mode; }

// MultiPaneClose calls this just before it destroys the pane's controls, so no field pointer is
// left to a destroyed control.
void ProfilePaneClosed() {
  g.mode = 0;
  for (ControlRecord*& f : g.fields) f = nullptr;
}
