/*
 * Joins the client's send and receive code to a service session in memory, with no socket. Frames
 * the client sends reach Hook, which notes their ids and queues them; Pump feeds them to the
 * session and hands the replies back, through the test's rewrite if there is one. The client side
 * keeps global state, so only one wire may exist at a time.
 */
#include "net/Hall/tests/GhWireSupport.h"

#include <gtest/gtest.h>

#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhMessages.h"
#include "net/Gh/GhSend.h"

namespace {
GhWire* gWire = nullptr;
}

GhWire::GhWire() {
  std::string error;
  if (!store.Open(state.Path(), &error)) ADD_FAILURE() << error;
  shared.store = &store;
  shared.stateDir = state.Path();
  shared.log = [this](const std::string& line) { logs.push_back(line); };
  session = std::make_unique<HallOnlineSession>(&shared, "127.0.0.1:1");
  std::vector<u8> unused;
  const u8 selector = GH_SELECTOR_MESSAGES;
  // The selector byte goes in ahead of the first frame, as on a real connection.
  session->Feed(&selector, 1, &unused);
  GhStatusInit();
  GhResetReplies();
  GhSetLogonKind(0xFFFFFFFFu);
  gWire = this;
  GhSetSendHook(Hook);
}

GhWire::~GhWire() {
  // The hook goes first, since Hook uses gWire without checking it.
  GhSetSendHook(nullptr);
  gWire = nullptr;
  GhAccountsWipe();
  GhStatusShutdown();
}

i32 GhWire::Hook(const u8* frame, u32 length) {
  gWire->sentIds.push_back(frame[1]);
  // Copies the frame, because it is read only later, in Pump.
  gWire->m_queue.emplace_back(frame, frame + length);
  return static_cast<i32>(length);
}

void GhWire::Pump() {
  // Handling a reply can make the client send again, which refills the queue; the limit of 1000
  // frames ends an exchange that never settles.
  for (int guard = 0; !m_queue.empty() && guard < 1000; ++guard) {
    std::vector<u8> frame = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    std::vector<u8> out;
    session->Feed(frame.data(), static_cast<u32>(frame.size()), &out);
    session->TakeLater(&out);
    // One reply at a time, so a rewrite sees each whole.
    size_t at = 0;
    while (out.size() - at >= 4) {
      // The length is low byte first and counts the 4-byte header: bytes 0x30 0x01 give 304, a
      // payload of 300.
      const u32 total = out[at + 2] | (out[at + 3] << 8);
      std::vector<u8> payload(out.begin() + static_cast<std::ptrdiff_t>(at + 4),
                              out.begin() + static_cast<std::ptrdiff_t>(at + total));
      const u8 id = out[at + 1];
      at += total;
      if (rewrite && !rewrite(id, &payload)) continue;
      // The header is rebuilt from the payload's present size, so a rewrite may lengthen or
      // shorten it.
      std::vector<u8> again = {0xFF, id, static_cast<u8>(payload.size() + 4), static_cast<u8>((payload.size() + 4) >> 8)};
      again.insert(again.end(), payload.begin(), payload.end());
      GhSplitFrames(again.data(), static_cast<u32>(again.size()));
    }
  }
}

void GhWire::Greet() {
  // Clears the mark of an earlier greeting, which would otherwise satisfy the last check after a
  // Reconnect.
  GhClearReply(0x50);
  ASSERT_TRUE(GhSendAuthInfo());
  Pump();
  ASSERT_TRUE(GhReplyReceived(0x50));
}

void GhWire::Reconnect() {
  // Only the session is new; the store and shared state stay, so accounts survive.
  session = std::make_unique<HallOnlineSession>(&shared, "127.0.0.1:2");
  std::vector<u8> unused;
  const u8 selector = GH_SELECTOR_MESSAGES;
  session->Feed(&selector, 1, &unused);
  Greet();
}

u32 GhWire::TakeStatus() const {
  GhStatusRecord r{};
  GhPeekStatus(&r);
  return r.code;
}
