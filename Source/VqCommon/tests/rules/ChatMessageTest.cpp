// Overhead chat messages: timing by the stored length, the cut at 255
// characters, the language at creation and the caller's display data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ItemKit.h"
#include "VqCommon/Chat/Chat.h"

namespace {

// Tests chat messages from creation to release: the duration and end frame fixed by the text, the
// stored copy, and the language and display data that can be replaced afterwards. The fixture has
// the same name as the message type, so the tests write ::ChatMessage for the latter.
class ChatMessage : public itemtest::ItemKit {};

TEST_F(ChatMessage, DurationFollowsTheStoredLength) {
  struct Case {
    std::size_t length;
    u32 duration;
    std::size_t stored;
  };
  // The durations fit 125 + 8 per character, counting at most 254: 3 gives 149 and 254 gives 2157.
  // A text of 255 is stored whole but lasts no longer.
  const Case cases[] = {
      {1, 133, 1}, {3, 149, 3}, {254, 2157, 254}, {255, 2157, 255}, {256, 2157, 255}, {300, 2157, 255}, {5000, 2157, 255},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'a');
    for (std::size_t i = 0; i < c.length; ++i) text[i] = static_cast<char>('a' + i % 26);
    ::ChatMessage* m = ChatAllocMessage(nullptr, text.c_str(), 1000);
    ASSERT_NE(m, nullptr) << c.length;
    EXPECT_EQ(ChatGetDuration(m), c.duration) << c.length;
    EXPECT_EQ(ChatGetEndFrame(m), 1000 + c.duration) << c.length;
    char copy[CHAT_TEXT_SIZE];
    // Filling the buffer first means the closing zero has to come from ChatCopyText.
    std::memset(copy, 'x', sizeof(copy));
    ChatCopyText(m, copy);
    EXPECT_EQ(std::string(copy), text.substr(0, c.stored)) << c.length;
    ChatFreeMessage(nullptr, m);
  }
  // The end frame wraps with the frame counter.
  ::ChatMessage* late = ChatAllocMessage(nullptr, "hey", 0xFFFFFFF0u);
  EXPECT_EQ(ChatGetEndFrame(late), 149u - 16u);
  ChatFreeMessage(nullptr, late);
}

TEST_F(ChatMessage, EmptyTextGivesNoneAndFieldsCanBeReplaced) {
  EXPECT_EQ(ChatAllocMessage(nullptr, "", 5), nullptr);
  EXPECT_EQ(ChatAllocMessage(nullptr, nullptr, 5), nullptr);
  ChatFreeMessage(nullptr, nullptr);
  ::ChatMessage* m = ChatAllocMessage(nullptr, "hello", 5);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(ChatGetLanguage(m), 0);  // the kit's English
  EXPECT_EQ(ChatGetDisplayData(m), nullptr);
  // A stack variable, so freeing the message must not free what its display pointer names.
  int mine = 0;
  ChatSetDisplayData(m, &mine);
  ChatSetLanguage(m, 7);
  EXPECT_EQ(ChatGetDisplayData(m), &mine);
  EXPECT_EQ(ChatGetLanguage(m), 7);
  ChatFreeMessage(nullptr, m);
}

}  // namespace
