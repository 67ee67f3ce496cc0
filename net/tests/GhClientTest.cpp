// The client's table as the front end reaches it.
#include "net/Gh/GhClient.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"

namespace {

// Stands in for the connection and reports every byte as sent, so requests can be made without a
// server.
i32 Swallow(const u8*, u32 length) { return static_cast<i32>(length); }

TEST(GhClient, TheTableKeepsItsSlotsAndItsFixedAnswers) {
  const GhClientInterface* c = GhClientGetInterface();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, GhClientGetInterface()) << "one static table";
  // Reads the table as a row of function pointers, so a member that is moved or left out shows by
  // its position. Of slots 0 to 52, only 37 is null.
  const auto* slots = reinterpret_cast<void (*const*)()>(c);
  for (u32 i = 0; i < 53; ++i) EXPECT_EQ(slots[i] == nullptr, i == 37) << "slot " << i;
  EXPECT_EQ(c->getRevision(), 71u) << "connected or not";
  EXPECT_EQ(c->getVersionByte(), 14u);
  EXPECT_EQ(c->isConnected(), 0u);
  u32 phase = 9;
  EXPECT_EQ(c->getConnectPhase(&phase), 0u);
  EXPECT_EQ(phase, 0u);
  EXPECT_EQ(c->getDownloadProgress(), 102u);
  EXPECT_EQ(c->cacheFree(nullptr), 0u);
  GhStatusShutdown();
}

TEST(GhClient, PollCreateGameAnswersTheReplyOfItsOwnRequestOnly) {
  const GhClientInterface* c = GhClientGetInterface();
  GhResetReplies();
  GhSetSendHook(Swallow);
  c->createGame("G1", "", "a game", 0);
  // Starts at a value no answer uses, which shows that the poll writes it even when it returns 0.
  u32 created = 5;
  EXPECT_EQ(c->pollCreateGame(&created), 0u) << "no reply since the request";
  EXPECT_EQ(created, 0u) << "the value the request left";
  const u8 ok[4] = {0, 0, 0, 0};
  GhDispatchMessage(0x1C, ok, sizeof(ok));
  EXPECT_EQ(c->pollCreateGame(&created), 1u);
  EXPECT_EQ(created, 1u);
  const u8 refused[4] = {1, 0, 0, 0};
  // The new request makes the earlier reply stale. A first word of 0 in message 0x1C means
  // created; 1 means refused.
  c->createGame("G1", "", "a game", 0);
  GhDispatchMessage(0x1C, refused, sizeof(refused));
  EXPECT_EQ(c->pollCreateGame(&created), 1u);
  EXPECT_EQ(created, 0u);
  GhSetSendHook(nullptr);
  GhStatusShutdown();
}

}  // namespace
