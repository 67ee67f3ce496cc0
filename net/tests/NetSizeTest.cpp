#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VqTest.h"
#include "net/SRC/VqNet.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Hex(const std::string& text) {
  Bytes b;
  for (size_t i = 0; i + 1 < text.size(); i += 2) b.push_back(static_cast<u8>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return b;
}

// The hand-written table of every id's size agrees with the code's, entry by entry.
TEST(NetSize, TableMatchesTheHandWrittenSizes) {
  std::istringstream golden(vqtest::ReadText(vqtest::SourceDir() + "/tests/golden/msgsizes.txt"));
  std::string direction, id, size;
  int lines = 0;
  while (golden >> direction >> id >> size) {
    const u8 v = static_cast<u8>(std::stoi(id, nullptr, 16));
    const i32 entry = direction == "s2c" ? NetServerSizeEntry(v) : NetClientSizeEntry(v);
    const i32 want = size == "var" ? NET_SIZE_VARIABLE : size == "-" ? NET_SIZE_NONE : std::stoi(size);
    EXPECT_EQ(entry, want) << direction << " " << id;
    ++lines;
  }
  EXPECT_EQ(lines, 512);
}

struct SizeCase {
  const char* what;
  bool server;
  std::string hex;
  u32 padTo;  // bytes appended (0x01) up to this count
  NetSizeKind kind;
  u32 size;
};

NetSize Ask(const SizeCase& c) {
  Bytes b = Hex(c.hex);
  while (b.size() < c.padTo) b.push_back(0x01);
  return c.server ? NetServerMessageSize(b.data(), static_cast<u32>(b.size()))
                  : NetClientMessageSize(b.data(), static_cast<u32>(b.size()));
}

constexpr NetSizeKind kSize = NetSizeKind::kSize;
constexpr NetSizeKind kOpen = NetSizeKind::kOpen;
constexpr NetSizeKind kNone = NetSizeKind::kNone;
constexpr NetSizeKind kBad = NetSizeKind::kMalformed;

TEST(NetSize, ServerRules) {
  const SizeCase cases[] = {
      {"nothing at hand", true, "", 0, kOpen, 0},
      {"fixed, one byte at hand", true, "28", 0, kSize, 103},
      {"id without a size", true, "17", 0, kNone, 0},
      {"id past the table", true, "b5", 0, kNone, 0},
      {"last id", true, "ff", 0, kNone, 0},
      {"0xAF 0", true, "af00", 0, kSize, 2},
      {"0xAF 1", true, "af01", 0, kSize, 2},
      {"0xAF code update", true, "af81", 0, kSize, 130},
      {"0xAF 5", true, "af05", 0, kSize, 6},
      {"0xAF alone", true, "af", 0, kOpen, 0},
      {"0x3E length 1", true, "3e01", 0, kBad, 0},
      {"0x3E length 0", true, "3e00", 0, kBad, 0},
      {"0x3E length 2", true, "3e02", 0, kSize, 2},
      {"0x3E length 200", true, "3ec8", 0, kSize, 200},
      {"0x16 with 12 bytes", true, "165802", 12, kOpen, 0},
      {"0x16 of 600", true, "165802", 13, kBad, 0},
      {"0x16 of 516", true, "160402", 13, kSize, 516},
      {"0x16 of 517", true, "160502", 13, kBad, 0},
      {"0x16 of 12", true, "160c00", 13, kBad, 0},
      {"0x16 of 13", true, "160d00", 13, kSize, 13},
      {"0x5B of 33", true, "5b2100", 34, kBad, 0},
      {"0x5B of 40", true, "5b2800", 34, kSize, 40},
      {"0x94 count 0", true, "9400", 9, kBad, 0},
      {"0x94 count 1", true, "9401", 9, kSize, 9},
      {"0x9C of 2", true, "9c0102", 0, kBad, 0},
      {"0x9D of 20", true, "9d0014", 0, kSize, 20},
      {"0xA6 of 300", true, "a6002c01", 0, kSize, 300},
      {"0xA6 of 3", true, "a6000300", 0, kBad, 0},
      {"0xA8 of 6", true, "a8000000000006", 0, kBad, 0},
      {"0xAA of 9", true, "aa000000000009", 0, kSize, 9},
      {"0xAC of 13", true, "ac", 12, kOpen, 0},
      {"0xB3 count 0", true, "b300", 8, kBad, 0},
      {"0xB3 count 1", true, "b301", 8, kSize, 8},
      {"0x26 before its strings", true, "26", 9, kOpen, 0},
      {"0x26 first string open", true, "26", 14, kOpen, 0},
      {"0x26 two strings", true, "26010101010101010101" "616200" "6300", 0, kSize, 15},
      {"0x26 second string open", true, "26010101010101010101" "616200" "63", 0, kOpen, 0},
      {"0x26 empty strings", true, "26010101010101010101" "0000", 0, kSize, 12},
      {"0x26 string past 516", true, "26", 516, kNone, 0},
      {"0x26 string open at 515", true, "26", 515, kOpen, 0},
  };
  for (const SizeCase& c : cases) {
    const NetSize s = Ask(c);
    EXPECT_EQ(s.kind, c.kind) << c.what;
    if (c.kind == kSize) {
      EXPECT_EQ(s.size, c.size) << c.what;
    }
  }
}

TEST(NetSize, ClientRules) {
  const SizeCase cases[] = {
      {"control, alone", false, "ff", 0, kSize, 16},
      {"control, with more", false, "ff", 40, kSize, 16},
      {"0x00", false, "00", 0, kNone, 0},
      {"0x71", false, "71", 0, kNone, 0},
      {"0xFE", false, "fe", 0, kNone, 0},
      {"a gap in the table", false, "2b", 0, kNone, 0},
      {"0x70", false, "70", 0, kSize, 1},
      {"0x67", false, "67", 0, kSize, 46},
      {"0x14 two bytes", false, "1401", 0, kOpen, 0},
      {"0x14 strings, no count", false, "140102" "6100" "6200", 0, kOpen, 0},
      {"0x14 count 0", false, "140102" "6100" "6200" "00", 0, kSize, 8},
      {"0x15 count 5", false, "150102" "6100" "6200" "05", 0, kSize, 13},
      {"0x14 count 0x80", false, "140102" "6100" "6200" "80", 0, kBad, 0},
      {"0x14 count 0xFF", false, "140102" "6100" "6200" "ff", 0, kBad, 0},
      {"0x14 empty strings", false, "140102" "00" "00" "03", 0, kSize, 9},
      {"0x14 first string past 516", false, "140102", 516, kNone, 0},
      {"0x14 count 127, more at hand", false, "140102" "6100" "6200" "7f", 600, kSize, 135},
      {"0x6C five bytes", false, "6c00000000", 0, kOpen, 0},
      {"0x6C", false, "6c0300000000", 0, kSize, 10},
  };
  for (const SizeCase& c : cases) {
    const NetSize s = Ask(c);
    EXPECT_EQ(s.kind, c.kind) << c.what;
    if (c.kind == kSize) {
      EXPECT_EQ(s.size, c.size) << c.what;
    }
  }
  // A string run so long that its count makes it longer than any message.
  Bytes big = Hex("140102");
  big.insert(big.end(), 500, 0x61);
  for (u8 b : {0x00, 0x00, 0x7F}) big.push_back(b);
  EXPECT_EQ(NetClientMessageSize(big.data(), static_cast<u32>(big.size())).kind, kBad);
}

// The plain forms the cutters call.
TEST(NetSize, PlainFormsTellSizesOnly) {
  const Bytes open = Hex("1401"), control = Hex("ff"), bad = Hex("3e01"), none = Hex("b5"), fixed = Hex("0f");
  EXPECT_EQ(NetGetClientMessageSize(open.data(), 2), 0u);
  EXPECT_EQ(NetGetClientMessageSize(control.data(), 1), 16u);
  EXPECT_EQ(NetGetClientMessageSize(nullptr, 0), 0u);
  u32 size = 99;
  EXPECT_TRUE(NetGetServerMessageSize(fixed.data(), 1, &size));
  EXPECT_EQ(size, 16u);
  EXPECT_TRUE(NetGetServerMessageSize(bad.data(), 2, &size));  // told, for the caller to refuse
  EXPECT_FALSE(NetGetServerMessageSize(none.data(), 1, &size));
  EXPECT_FALSE(NetGetServerMessageSize(open.data(), 0, &size));
}

// Cutting a run of client messages at once ends where cutting them one at a
// time does, with the same ends and the same answer at the stop: on random
// streams (every rule, ids without a size, cut-off ends), on streams whose
// guessed walks never meet the true one, and with every kind of limit.
TEST(NetSize, CuttingARunAgreesWithOneAtATime) {
  auto oneAtATime = [](const Bytes& in, u32 max, std::vector<u32>* ends) {
    u32 at = 0;
    ends->clear();
    const u32 count = static_cast<u32>(in.size());
    while (ends->size() < max) {
      const NetSize s = NetClientMessageSize(in.data() + at, count - at);
      if (s.kind != NetSizeKind::kSize || s.size > count - at) break;
      at += s.size;
      ends->push_back(at);
    }
    return NetClientMessageSize(in.data() + at, count - at);
  };
  std::mt19937 rng(3);
  auto randomStream = [&](u32 bytes, u32 junkEvery) {
    Bytes out;
    while (out.size() < bytes) {
      if (junkEvery && rng() % junkEvery == 0) {
        out.push_back(static_cast<u8>(0x71 + rng() % 0x8E));
        continue;
      }
      u8 id;
      do {
        id = static_cast<u8>(rng());
      } while (NetClientSizeEntry(id) == NET_SIZE_NONE);
      const i32 entry = NetClientSizeEntry(id);
      out.push_back(id);
      if (entry > 0) {
        for (i32 i = 1; i < entry; ++i) out.push_back(static_cast<u8>(rng()));
      } else if (id == 0x6C) {
        const u8 n = static_cast<u8>(rng() % 40);
        out.push_back(n);
        for (u32 i = 0; i < n + 5u; ++i) out.push_back(static_cast<u8>(rng()));
      } else {
        out.push_back(1);
        out.push_back(2);
        for (int str = 0; str < 2; ++str) {
          for (u32 i = rng() % 12; i > 0; --i) out.push_back(static_cast<u8>('a' + rng() % 26));
          out.push_back(0);
        }
        out.push_back(static_cast<u8>(rng() % 20));
        for (u32 i = out.back(); i > 0; --i) out.push_back(static_cast<u8>(rng()));
      }
    }
    return out;
  };
  std::vector<Bytes> streams;
  for (u32 bytes : {0u, 1u, 100u, 240u, 1460u, 4095u, 4096u, 6000u, 20000u, 70000u, 300000u}) {
    streams.push_back(randomStream(bytes, 0));
    streams.push_back(randomStream(bytes, 5000));
    streams.push_back(randomStream(bytes, 50));
    Bytes cut = randomStream(bytes, 0);
    if (cut.size() > 3) cut.resize(cut.size() - 3);
    streams.push_back(cut);
  }
  // Random bytes behind a run of messages: the true walk stops in a stretch.
  for (u32 bytes : {3000u, 9000u}) {
    Bytes noisy = randomStream(bytes, 0);
    for (u32 i = 0; i < bytes; ++i) noisy.push_back(static_cast<u8>(rng()));
    streams.push_back(noisy);
  }
  // Every byte an id of size 5: walks that start apart never meet.
  streams.push_back(Bytes(50000, 0x01));
  Bytes shifted(50001, 0x01);
  shifted[0] = 0x0B;  // one 1-byte message first
  streams.push_back(shifted);
  std::vector<u32> want, got;
  for (size_t i = 0; i < streams.size(); ++i) {
    const Bytes& in = streams[i];
    const u32 count = static_cast<u32>(in.size());
    for (u32 max : {0u, 1u, 7u, 40u, 256u, 5000u, count + 1}) {
      const NetSize wantNext = oneAtATime(in, max, &want);
      got.assign(max + 1, 0xDEADBEEF);
      const NetCutResult r = NetCutClientMessages(in.data(), count, got.data(), max);
      ASSERT_EQ(r.messages, want.size()) << "stream " << i << " max " << max;
      got.resize(r.messages);
      ASSERT_EQ(got, want) << "stream " << i << " max " << max;
      EXPECT_EQ(r.used, want.empty() ? 0u : want.back());
      EXPECT_EQ(r.next.kind, wantNext.kind) << "stream " << i << " max " << max;
      EXPECT_EQ(r.next.size, wantNext.size) << "stream " << i << " max " << max;
    }
  }
  const NetCutResult none = NetCutClientMessages(nullptr, 0, nullptr, 10);
  EXPECT_EQ(none.messages, 0u);
  EXPECT_EQ(none.next.kind, NetSizeKind::kOpen);
}

}  // namespace
