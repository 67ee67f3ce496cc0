// The fuzzer's bytes as the online client's status messages through the
// lobby's poll: each message a kind byte, a length byte and that many bytes
// (chat events, unique names, unknown kinds, portraits inside user events).
// Banners (kind 3) carry the client's own record of pointers, never bytes
// from the network, so they are left out.
// Whatever they hold, the poll takes every message, the user list stays
// consistent with its count, and a selected user is one of the list.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Chat/ChatEvents.h"
#include "VqMulti/Chat/ChatUsers.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "fuzz/FuzzRoot.h"
#include "net/Gh/GhClient.h"

namespace {

std::deque<std::pair<u32, std::string>> gMessages;
GhClientInterface gClient{};
StartOptions gOptions{};

u32 Pop(u32* kind, u8* buffer) {
  if (gMessages.empty()) return 0;
  const auto [k, bytes] = gMessages.front();
  gMessages.pop_front();
  *kind = k;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<u32>(bytes.size() ? bytes.size() : 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  StringTableSetTestText(3994, u"\u00FFc");
  gClient.popMessage = Pop;
  gClient.isConnected = [] { return 1u; };
  gClient.joinChannel = [](const char*, u32, u32) { return 1u; };
  gOptions.comInt = &gClient;
  std::snprintf(launchfields::Account(&gOptions), launchfields::kTextSize, "ana");
  MultiBeginForTest(&gOptions);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  gMessages.clear();
  std::size_t at = 0, count = 0;
  while (at + 2 <= size) {
    const u32 kind = data[at] % 3;
    const std::size_t n = data[at + 1];
    at += 2;
    const std::size_t take = n < size - at ? n : size - at;
    gMessages.push_back({kind, std::string(reinterpret_cast<const char*>(data + at), take)});
    at += take;
    ++count;
  }
  std::size_t polled = 0;
  while (ChatStatusPoll()) ++polled;
  FuzzCheck(polled == count);
  for (u32 i = 0; i < ChatUserCount(); ++i) FuzzCheck(ChatUserAt(i) != nullptr);
  FuzzCheck(ChatUserAt(ChatUserCount()) == nullptr);
  FuzzCheck(ChatUserOffset() == 0 || ChatUserOffset() + CHAT_STRIP_SLOTS <= ChatUserCount());
  const i32 selected = ChatSelectedIndex();
  FuzzCheck(selected < static_cast<i32>(ChatUserCount()));
  ChatUserListReset();
  FuzzCheck(ChatUserCount() == 0);
  return 0;
}
