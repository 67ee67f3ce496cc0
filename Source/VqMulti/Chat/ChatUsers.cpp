// The chat channel's users in the character strip: portrait parsing, the
// list kept by the chat events, its rank order, scrolling and selection,
// squelch and unsquelch, and the name map the chat lines read.
#include "VqMulti/Chat/ChatUsers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqMulti/Chat/ChatEvents.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiProfile.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "Platform/PlatFile.h"
#include "VqWin/Src/VqWinVideoControl.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhMessQueue.h"

namespace {

constexpr u16 kServiceLost = 5351;
constexpr u32 kPortraitFixed = PORTRAIT_FIXED;
constexpr i32 kStripY = 571;
// Compared over four characters only, since the portrait text carries on right after the tag.
const char* const kOwnTags[] = {"VqCL", "VqEX", "VqXP"};
constexpr const char* kChatClientTag = "CHAT";

struct NameNode {
  char name[50];
  char character[18];
};

// The lobby's whole user state. The records are held by pointer, so sorting or growing the list
// leaves their addresses alone and selected stays valid; it must be cleared before its record
// goes. The names are kept in order of arrival, so the oldest can be dropped first.
struct Users {
  std::vector<std::unique_ptr<ChatUser>> list;
  u32 offset = 0;
  ChatUser* selected = nullptr;
  std::deque<NameNode> names;
  std::mt19937 random;
  bool seeded = false;
  bool squelched = false;
  u32 squelchTime = 0;
  std::string bannerPath;
  u32 adId = 0;
};
Users g;

void Copy(char* out, std::size_t size, const char* text, std::size_t length) {
  // Cuts to leave room for the terminator, so size must be at least 1.
  const std::size_t n = std::min(length, size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}
void Copy(char* out, std::size_t size, const char* text) { Copy(out, size, text, text ? std::strlen(text) : 0); }

bool OwnTag(const char* tag) {
  for (const char* t : kOwnTags)
    if (std::strncmp(tag, t, 4) == 0) return true;
  return false;
}

void MakeIcon(ChatUser* u, u8 icon) {
  u->token = icon;
  // An icon is not a character: TitleBits then gives it no title, and MakeImage passes a level of
  // 0.
  u->character = false;
  std::memset(u->components, 0, sizeof(u->components));
  u->components[1] = 1;
  std::memset(u->colours, 255, sizeof(u->colours));
}
void Unknown(ChatUser* u) {
  Copy(u->product, sizeof(u->product), "UNKN");
  // The account name stands in for the character, so lines and plates that show a character name
  // still have something to show.
  Copy(u->characterName, sizeof(u->characterName), u->name);
  MakeIcon(u, CHAT_ICON_UNKNOWN);
}

// The portrait text of a user: the figure's token and the record's fields.
void PortraitParse(ChatUser* u, const char* text) {
  const u32 f = u->userFlags;
  u8 icon = CHAT_ICON_UNKNOWN;
  bool usePortrait = true;
  // Unlike the other flags this one does not return: the text is still read for its product, realm
  // and character name, and only the figure is replaced by the icon.
  if (f & (1u << 1)) {
    icon = 19;
    usePortrait = false;
  } else if (f & (1u << 3)) {
    return MakeIcon(u, 20);
  } else if (f & (1u << 0)) {
    return MakeIcon(u, 18);
  } else if (f & (1u << 2)) {
    return MakeIcon(u, 23);
  } else if (f & ((1u << 12) | (1u << 20))) {
    return MakeIcon(u, 21);
  }
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length < 4) return MakeIcon(u, icon);
  Copy(u->product, sizeof(u->product), text, 4);
  if (OwnTag(text)) {
    if (length == 4) {
      Copy(u->product, sizeof(u->product), "UNKN");
      Copy(u->characterName, sizeof(u->characterName), u->name);
      return MakeIcon(u, icon == CHAT_ICON_UNKNOWN ? CHAT_ICON_BARE_TAG : icon);
    }
    // After the tag come the realm, a comma, the character, a comma and the portrait bytes:
    // "VqXPEast,Ari,..." gives the realm "East" and the character "Ari".
    const char* at = text + 4;
    const char* realmEnd = std::strchr(at, ',');
    const char* nameEnd = realmEnd ? std::strchr(realmEnd + 1, ',') : nullptr;
    const u8* p = nameEnd ? reinterpret_cast<const u8*>(nameEnd + 1) : nullptr;
    // The portrait is measured to its first zero byte, so a zero within the fixed part makes it
    // count as short.
    const std::size_t portrait = p ? std::strlen(reinterpret_cast<const char*>(p)) : 0;
    if (!nameEnd || portrait < kPortraitFixed) {
      LogPrintf("Lobby: the portrait of %s is short; shown as an icon", u->name);
      return MakeIcon(u, CHAT_ICON_UNKNOWN);
    }
    Copy(u->realmName, sizeof(u->realmName), at, static_cast<std::size_t>(realmEnd - at));
    Copy(u->characterName, sizeof(u->characterName), realmEnd + 1, static_cast<std::size_t>(nameEnd - realmEnd - 1));
    if (!usePortrait) return MakeIcon(u, icon);
    if (p[2] == 0 || p[2] == 255) return Unknown(u);  // no first component: no known figure
    PortraitFields f;
    PortraitReadFields(p, &f);
    std::memcpy(u->components, f.components, sizeof(u->components));
    std::memcpy(u->colours, f.colours, sizeof(u->colours));
    u->charClass = f.charClass;
    u->level = f.level;
    u->portraitFlags = f.flags;
    u->portraitWord2 = f.word2;
    u->ladder = f.ladder;
    u->byte2 = f.byte2;
    u->byte3 = f.byte3;
    // A flags value of 0x24 has bits 2 and 5 set: hardcore and expansion, not dead and no ladder
    // flag.
    u->hardcore = (u->portraitFlags >> 2) & 1;
    u->dead = (u->portraitFlags >> 3) & 1;
    u->expansion = (u->portraitFlags >> 5) & 1;
    u->ladderFlag = (u->portraitFlags >> 6) & 1;
    const u8 c = u->charClass;
    // A dead hardcore character takes one of two tokens by class: class 6 gets 8 and class 3 gets
    // 9. A dead character that is not hardcore keeps its class as the token.
    u->token = u->hardcore && u->dead ? (c == 0 || c == 1 || c == 6 || c == 9 ? 8 : 9) : c;
    u->character = true;
    return;
  }
  if (!usePortrait) return MakeIcon(u, icon);
  if (std::strncmp(text, kChatClientTag, 4) == 0) return MakeIcon(u, CHAT_ICON_CHAT_CLIENT);
  Unknown(u);
}

u32 ImageSet(const ChatUser* u, bool withUserFlag) {
  // Set 1 is for living hardcore characters, and from class 5 upwards only with the expansion
  // installed. Without it class 6 gets set 5 while class 3 still gets set 1.
  const bool alive = u->character && u->hardcore && !u->dead;
  if (!alive || (withUserFlag && (u->userFlags & (1u << 1)))) return 5;
  return SysIsExpansionInstalled() || u->charClass < 5 ? 1 : 5;
}

void MakeImage(ChatUser* u, u32 set) {
  // The old figure is freed here, so a caller that changes a record must leave its image pointer
  // in place.
  if (u->image) VqWinCompositeFree(u->image);
  u->image = VqWinCompositeCreate(u->token, set, u->components, u->colours);
  // When the figure cannot be made, the unknown icon is tried in its place. If that fails too the
  // user stays in the list with a null image, which is why the rest of the code tests image before
  // using it.
  if (!u->image) {
    MakeIcon(u, CHAT_ICON_UNKNOWN);
    u->image = VqWinCompositeCreate(u->token, 5, u->components, u->colours);
  }
  if (!u->image) {
    LogPrintf("Lobby: no figure for %s", u->name);
    return;
  }
  VqWinCompositeSetY(u->image, kStripY);
  VqWinCompositeSetDirection(u->image, 0);
  // The name plate and the information box read these.
  char16_t account[64], character[64], realm[32];
  Unicode::toUnicode(account, ChatAccountPart(u->name).c_str(), 64);
  Unicode::toUnicode(character, u->characterName, 64);
  Unicode::toUnicode(realm, u->realmName, 32);
  // The figures know this product's editions by their own codes.
  u32 product = 0;
  if (OwnTag(u->product))
    product = std::strncmp(u->product, "VqXP", 4) == 0 ? VqWinProductCode("VqXP") : VqWinProductCode("VqDV");
  else if (std::strlen(u->product) == 4)
    product = static_cast<u32>(static_cast<u8>(u->product[0])) << 24 |
              static_cast<u32>(static_cast<u8>(u->product[1])) << 16 |
              static_cast<u32>(static_cast<u8>(u->product[2])) << 8 | static_cast<u8>(u->product[3]);
  VqWinCompositeSetStrings(u->image, account, character, u"", realm, u->character ? u->level : 0, product);
  if (!g.seeded) {
    g.random.seed(PlatGetTickCount());
    g.seeded = true;
  }
  // The range is the frame count times 256, so 8 frames give a start from 0 to 2047. A count of
  // zero is skipped, as the remainder by it would be undefined.
  const u32 frames = VqWinCompositeGetFrameCount(u->image) * 256;
  if (frames) VqWinCompositeSetFrame(u->image, g.random() % frames);
}

void NameMapRemember(const char* name, const char* character) {
  // Entries are matched by account, so a second character of the same account replaces the first
  // one's name. The entry keeps its place in the queue and is dropped no later for it.
  const std::string account = ChatAccountPart(name);
  for (NameNode& n : g.names)
    if (ChatAccountPart(n.name) == account) {
      Copy(n.character, sizeof(n.character), character);
      return;
    }
  // The map holds at most CHAT_NAME_MAP_MAX accounts; a new one pushes out the oldest.
  if (g.names.size() >= CHAT_NAME_MAP_MAX) g.names.pop_front();
  NameNode n{};
  Copy(n.name, sizeof(n.name), name);
  Copy(n.character, sizeof(n.character), character);
  g.names.push_back(n);
}

// Shows the channel and the count, such as "Hall (12)". It has to run after each change to the
// list's size or to the channel.
void Title() {
  char16_t text[128], channel[64];
  Unicode::utf8ToUnicode(channel, ChatCurrentChannel(), 64);
  Unicode::sprintf(128, text, u"%s (%d)", channel, static_cast<int>(g.list.size()));
  MultiUserPaneSet(text);
}

// The highest flag wins, in the order PortraitParse uses: flags of 0x9 hold bits 3 and 0 and rank
// 3. Users without these flags rank 0 and stand last.
u32 Rank(const ChatUser* u) {
  const u32 f = u->userFlags;
  return f & (1u << 1) ? 4 : f & (1u << 3) ? 3 : f & (1u << 0) ? 2 : f & (1u << 2) ? 1 : 0;
}

u32 TitleBits(const ChatUser* u) {
  if (!u->character) return 0;
  // Progress is the five bits from bit 8, so 0x0C00 means 12. That is level 2 for an expansion
  // character, whose steps are 5, 10 and 15, and level 3 for another, whose steps are 4, 8 and 12.
  // The level's two bits become the two title marks that ChatNameSplit reads back.
  const u32 progress = (u->portraitFlags >> 8) & 31;
  const u32 level = u->expansion ? (progress >= 15 ? 3 : progress >= 10 ? 2 : progress >= 5 ? 1 : 0)
                                 : (progress >= 12 ? 3 : progress >= 8 ? 2 : progress >= 4 ? 1 : 0);
  return (level & 1 ? CHAT_IMAGE_TITLE_LOW : 0) | (level & 2 ? CHAT_IMAGE_TITLE_HIGH : 0);
}

u32 StateBits(const ChatUser* u) {
  return ((u->userFlags & ((1u << 0) | (1u << 3))) ? CHAT_IMAGE_OPERATOR : 0) | (u->dead ? CHAT_IMAGE_DEAD : 0) |
         (u->hardcore ? CHAT_IMAGE_HARDCORE : 0) | (u->expansion ? CHAT_IMAGE_EXPANSION : 0) | TitleBits(u);
}

// The account part in place: every talk line looks its talker up.
const char* AccountAt(const char* name) {
  const char* star = std::strchr(name, '*');
  // A star with nothing after it is no account, so "Ari*" is returned whole. The result points
  // into the name passed in and lives no longer than it.
  return star && star[1] ? star + 1 : name;
}

std::vector<std::unique_ptr<ChatUser>>::iterator Where(const char* name) {
  if (!name) return g.list.end();
  const char* account = AccountAt(name);
  return std::find_if(g.list.begin(), g.list.end(),
                      [&](const std::unique_ptr<ChatUser>& u) { return std::strcmp(AccountAt(u->name), account) == 0; });
}

void FreeUser(ChatUser* u) {
  // Frees the figure alone; the record itself goes with the list's pointer.
  if (u->image) VqWinCompositeFree(u->image);
  u->image = nullptr;
}

void Arrows() {
  const u32 count = static_cast<u32>(g.list.size());
  const bool scrolls = count > CHAT_STRIP_SLOTS;
  for (u32 row : {11u, 13u}) MultiControlEnable(row, scrolls && g.offset > 0);
  // The subtraction is unsigned and would wrap with fewer users than slots; testing scrolls first
  // keeps it from being reached then.
  for (u32 row : {12u, 14u}) MultiControlEnable(row, scrolls && g.offset < count - CHAT_STRIP_SLOTS);
}

void Squelch(bool on) {
  if (!g.selected) return;
  const u32 now = PlatGetTickCount();
  // The first request always passes, because squelched is still false. The unsigned difference
  // stays right when the tick count wraps. Squelch and unsquelch share the gap, and a request
  // refused for a lost service has already used it up.
  if (g.squelched && now - g.squelchTime < CHAT_SQUELCH_GAP_MS) return;
  g.squelched = true;
  g.squelchTime = now;
  // The name is copied because ChatUserDeselect below clears the selection it is read from.
  const std::string name = g.selected->name, target = ChatAccountPart(name.c_str());
  char line[96];
  std::snprintf(line, sizeof(line), on ? "/squelch *%s" : "/unsquelch *%s", target.c_str());
  ChatUserDeselect();
  StartOptions* o = MultiGetOptions();
  const GhClientInterface* c = MultiClient();
  // Returns before the ignore list is touched, so a squelch the service never received is not
  // remembered either.
  if (!MultiLoggedOn()) {
    MultiPopupMessage(StringTableGetString(kServiceLost), MultiLeaveToLauncher);
    return;
  }
  if (c->sendChatCommand) c->sendChatCommand(line);
  if (ControlRecord* input = MultiChatInput()) VqWinEditBoxSetText(input, u"");
  ChatIgnoreList* list = ChatGetIgnoreList();
  if (!list) return;
  // The player's own account, compared without case, is never put on the ignore list, although the
  // command has been sent for it.
  if (on && strcasecmp(target.c_str(), launchfields::Account(o)) != 0) list->AddIgnore(name.c_str());
  if (!on) list->RemoveIgnore(name.c_str());
}

}  // namespace

std::string ChatAccountPart(const char* name) {
  // Returns a copy, so the result may be kept after the record is gone; AccountAt is the form
  // without a copy.
  if (!name) return "";
  const char* star = std::strchr(name, '*');
  return star && star[1] ? std::string(star + 1) : std::string(name);
}

ChatUser* ChatUserAdd(const char* name, const char* text, u32 userFlags) {
  if (!name) return nullptr;
  auto found = Where(name);
  // An account already listed is updated in place, so a repeated add neither makes a second figure
  // nor changes the count.
  if (found != g.list.end()) {
    ChatUserUpdate(found->get(), name, userFlags, text);
    return found->get();
  }
  auto u = std::make_unique<ChatUser>();
  *u = ChatUser{};
  // The order matters: PortraitParse reads the name and flags, and MakeImage reads the token,
  // components and names that PortraitParse leaves.
  Copy(u->name, sizeof(u->name), name);
  u->userFlags = userFlags;
  PortraitParse(u.get(), text);
  MakeImage(u.get(), ImageSet(u.get(), true));
  // The plain pointer is taken before the record moves into the list. It stays good until the user
  // is removed.
  ChatUser* added = u.get();
  g.list.push_back(std::move(u));
  NameMapRemember(added->name, added->characterName);
  Title();
  LogPrintf("Lobby: users %u", static_cast<u32>(g.list.size()));
  // A scroll by 0 does not move the strip; it checks the offset against the new count and sets the
  // arrows. It draws only if the offset changed, so the draw after it is still needed to sort and
  // place the new figure.
  ChatUserListScroll(0);
  ChatUserListDraw();
  return added;
}

void ChatUserUpdate(ChatUser* user, const char* name, u32 userFlags, const char* text) {
  if (!user) return;
  // The figure is carried across the reset so that MakeImage can free it; clearing it with the
  // rest would leak it. The record keeps its address, so a selection of this user holds. Neither
  // name nor text may point into the record, since it is emptied before they are read.
  VqWinComposite* image = user->image;
  user->image = nullptr;
  *user = ChatUser{};
  user->image = image;
  Copy(user->name, sizeof(user->name), name);
  user->userFlags = userFlags;
  PortraitParse(user, text);
  MakeImage(user, ImageSet(user, false));
  ChatUserListDraw();
}

// Matches the whole name, unlike ChatUserFindAccount, which takes any character of the account.
ChatUser* ChatUserFind(const char* name) {
  for (auto& u : g.list)
    if (name && std::strcmp(u->name, name) == 0) return u.get();
  return nullptr;
}
ChatUser* ChatUserFindAccount(const char* name) {
  auto found = Where(name);
  return found == g.list.end() ? nullptr : found->get();
}

bool ChatUserRemove(const char* name) {
  auto found = Where(name);
  if (found == g.list.end()) return false;
  ChatUser* u = found->get();
  // Printed while the record still exists, as the line reads its names. Nothing between the search
  // and the erase may sort or resize the list, or found would no longer point at this user.
  if (MultiChatNotifications()) {
    char line[128];
    std::snprintf(line, sizeof(line), "%s has left the channel.", u->characterName[0] ? u->characterName : u->name);
    ChatPrintUtf8(line, 5);
  }
  // Deselecting changes flags on the figure, so it has to come before the figure is freed. The
  // name map keeps its entry, so a late line from this user still shows the character.
  if (g.selected == u) ChatUserDeselect();
  FreeUser(u);
  g.list.erase(found);
  Title();
  LogPrintf("Lobby: users %u", static_cast<u32>(g.list.size()));
  ChatUserListScroll(0);
  ChatUserListDraw();
  return true;
}

void ChatUserListReset() {
  // The selection goes first, while its figure still exists. The map is emptied as well, so names
  // from the last channel are not carried into the next.
  if (g.selected) ChatUserDeselect();
  for (auto& u : g.list) FreeUser(u.get());
  g.list.clear();
  g.names.clear();
  g.offset = 0;
  Title();
  ChatUserListScroll(0);
}

void ChatUserListDraw() {
  // Stable, so users of equal rank keep their order. The offset is an index into this order, so a
  // newcomer of high rank can move others along the strip.
  std::stable_sort(g.list.begin(), g.list.end(),
                   [](const std::unique_ptr<ChatUser>& a, const std::unique_ptr<ChatUser>& b) { return Rank(a.get()) > Rank(b.get()); });
  StartOptions* o = MultiGetOptions();
  const u16 own = o ? o->charFlags : 0;
  const u8 ownLadder = o ? launchfields::LookLadder(o) : 0;
  for (u32 i = 0; i < g.list.size(); ++i) {
    ChatUser* u = g.list[i].get();
    if (!u->image) continue;
    if (i >= g.offset && i < g.offset + CHAT_STRIP_SLOTS) {
      // Figures stand 60 apart from 70: with an offset of 2, index 5 is the fourth in view and
      // stands at 250.
      VqWinCompositeSetX(u->image, 70 + 60 * static_cast<i32>(i - g.offset));
      u32 flags = 0xF | StateBits(u) | (i % 2 ? CHAT_IMAGE_ODD : 0);
      if (u->userFlags & (1u << 5)) flags |= CHAT_IMAGE_SQUELCHED;
      if (u == g.selected) flags |= CHAT_IMAGE_SELECTED;
      // The flags are replaced as a whole, so a mark set elsewhere lasts only if it can be worked
      // out again here from the record or the selection.
      VqWinCompositeSetFlags(u->image, flags);
    } else {
      const bool cannotJoin = u->ladder != ownLadder || u->hardcore != ((own >> 2) & 1u) || u->expansion != ((own >> 5) & 1u);
      VqWinCompositeSetFlags(u->image, StateBits(u) | (cannotJoin ? CHAT_IMAGE_CANNOT_JOIN : 0));
    }
  }
  // The squelch buttons follow the selected figure's mark.
  ChatUserButtonsUpdate();
}

void ChatUserListScroll(i32 delta) {
  const u32 count = static_cast<u32>(g.list.size());
  const u32 before = g.offset;
  if (count > CHAT_STRIP_SLOTS) {
    const i32 most = static_cast<i32>(count - CHAT_STRIP_SLOTS);
    // With four users more than the strip holds, most is 4, so an offset of 3 scrolled by 5 stops
    // at 4. After users leave, the clamp also pulls back an offset that has become too large.
    g.offset = static_cast<u32>(std::clamp(static_cast<i32>(g.offset) + delta, 0, most));
  } else {
    g.offset = 0;
  }
  Arrows();
  if (g.offset != before) ChatUserListDraw();
}

void ChatUserClick(u32 slot, bool rightRelease) {
  // The slot counts from the first figure in view. A click on an empty slot falls past the list
  // and is ignored.
  const u32 index = g.offset + slot;
  if (index >= g.list.size()) return;
  ChatUser* u = g.list[index].get();
  if (rightRelease) {
    StartOptions* o = MultiGetOptions();
    const std::string account = ChatAccountPart(u->name);
    const char* own = o ? launchfields::Account(o) : "";
    // The player's own account, compared without case, opens the profile for editing and another's
    // for viewing. Neither changes the selection.
    if (strcasecmp(account.c_str(), own) == 0)
      ProfileEditOpen(u->characterName, u->hardcore, u->expansion);
    else
      ProfileViewOpen(u->name, u->characterName, u->hardcore, u->expansion);
    return;
  }
  // A second click on the selected figure clears the selection.
  if (u == g.selected) {
    ChatUserDeselect();
    return;
  }
  if (g.selected) ChatUserDeselect();
  g.selected = u;
  if (u->image) VqWinCompositeSetFlags(u->image, VqWinCompositeGetFlags(u->image) | CHAT_IMAGE_SELECTED);
  ChatUserButtonsUpdate();
}

void ChatUserDeselect() {
  // The mark is taken off the figure directly, without sorting and drawing the list again. With
  // nothing selected only the buttons are set.
  if (g.selected && g.selected->image)
    VqWinCompositeSetFlags(g.selected->image, VqWinCompositeGetFlags(g.selected->image) & ~CHAT_IMAGE_SELECTED);
  g.selected = nullptr;
  ChatUserButtonsUpdate();
}

void ChatSquelchSelected() { Squelch(true); }
void ChatUnsquelchSelected() { Squelch(false); }

const char* ChatSelectedUserName() { return g.selected ? g.selected->name : nullptr; }

void ChatUserButtonsUpdate() {
  ControlRecord* input = MultiChatInput();
  // With no input box the text counts as empty, which turns off controls 0, 5 and 1.
  const bool text = input && VqWinEditBoxGetText(input)[0];
  // Read from the figure's flags and not from the record, so the answer follows the last
  // ChatUserListDraw. Controls 3 and 4 are never on together, and both are off with no selection.
  const bool squelched = g.selected && g.selected->image &&
                         (VqWinCompositeGetFlags(g.selected->image) & CHAT_IMAGE_SQUELCHED);
  MultiControlEnable(0, text);
  MultiControlEnable(5, text);
  MultiControlEnable(1, text && g.selected);
  MultiControlEnable(3, g.selected && !squelched);
  MultiControlEnable(4, g.selected && squelched);
}

u32 ChatUserCount() { return static_cast<u32>(g.list.size()); }
ChatUser* ChatUserAt(u32 index) { return index < g.list.size() ? g.list[index].get() : nullptr; }
u32 ChatUserOffset() { return g.offset; }
// Worked out afresh each time, because a sort can move the selected user. No selection gives -1,
// since no record in the list is null.
i32 ChatSelectedIndex() {
  for (u32 i = 0; i < g.list.size(); ++i)
    if (g.list[i].get() == g.selected) return static_cast<i32>(i);
  return -1;
}

const char* ChatNameMapLookup(const char* name) {
  if (!name) return nullptr;
  const char* account = AccountAt(name);
  for (const NameNode& n : g.names)
    if (std::strcmp(AccountAt(n.name), account) == 0) return n.character;
  return nullptr;
}
u32 ChatNameMapSize() { return static_cast<u32>(g.names.size()); }

void AdBannerReceive(const u8* message, u32 size) {
  // Kind 3 carries the online client's own record of copies it handed over.
  if (!message || size != sizeof(GhAdRecord)) {
    LogPrintf("Lobby: a banner message of %u bytes is dropped", size);
    return;
  }
  GhAdRecord record;
  // Copied out because the byte buffer need not be aligned for the record.
  std::memcpy(&record, message, sizeof(record));
  ControlRecord* banner = MultiBannerControl();
  // The control is closed first, because the file it plays is deleted further down.
  if (banner) VqWinSmackClose(banner);
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = ".";
  std::string path = (folder / "GatherhallAdXXXXXX").string();
  // mkstemp creates the file and writes its final name over the X's in path, so path is right only
  // after this call.
  const int fd = mkstemp(path.data());
  if (fd >= 0) {
    // The old file goes only once a new one exists. If none can be made, the old path is kept and
    // AdBannerFree still deletes that file.
    if (!g.bannerPath.empty()) PlatDeleteFile(g.bannerPath.c_str());
    bool written = true;
    for (u32 at = 0; record.data && at < record.size;) {
      // A write may take fewer bytes than asked, so the loop goes on from where it stopped; an
      // error or a count of zero ends it, and the banner is then not opened.
      const ssize_t n = write(fd, record.data + at, record.size - at);
      if (n <= 0) {
        written = false;
        break;
      }
      at += static_cast<u32>(n);
    }
    close(fd);
    // Only the last extension letter of the service's name is used: the
    // file's own name is ours.
    const char* name = record.fileName ? record.fileName : "";
    const char* dot = std::strrchr(name, '.');
    // The first letter after the last dot, in lower case: "ad.PCX" gives 'p'. A name without an
    // extension gives 0, which the log shows as '?'.
    const u8 kind = dot && dot[1] ? static_cast<u8>(std::tolower(static_cast<unsigned char>(dot[1]))) : 0;
    // Kept even after a failed write, so that the next banner or AdBannerFree deletes the partial
    // file.
    g.bannerPath = path;
    if (written && banner) VqWinSmackOpen(banner, path.c_str(), kind);
    LogPrintf("Lobby: banner %u kind %c", record.adId, kind ? kind : '?');
  } else {
    LogPrintf("Lobby: no temporary file for the banner");
  }
  g.adId = record.adId;
  // Reached with or without a file, since the record's copies belong to this function once its
  // size has been accepted.
  GhFreeAdRecord(&record);
}

u32 AdBannerId() { return g.adId; }
const char* AdBannerPath() { return g.bannerPath.c_str(); }

void AdBannerFree() {
  if (ControlRecord* banner = MultiBannerControl()) VqWinSmackClose(banner);
  if (!g.bannerPath.empty()) PlatDeleteFile(g.bannerPath.c_str());
  // Cleared so that a second call does not try to delete the same file again. The banner's id is
  // left as it was.
  g.bannerPath.clear();
}
