// Implode and explode: round trips in both literal modes and every
// dictionary size, an independent decoder's view of our streams, hand-built
// streams and damaged ones.
#include <gtest/gtest.h>

extern "C" {
#include <libdynamite.h>
}

#include "KCodecTestInputs.h"
#include "Tessel/KCodecConfig.h"
#include "Tessel/KImplode.h"
#include "Tessel/KMem.h"

using namespace kcodectest;

namespace {

// The size goes in as the room and comes back as the bytes written, and the buffer is cut to that.
// Twice the input plus 64 holds noise, which grows by about an eighth, and the four bytes an empty
// input needs.
Bytes Implode(const Bytes& in, u32 mode, u32 dict) {
  Bytes out(in.size() * 2 + 64);
  u32 size = static_cast<u32>(out.size());
  EXPECT_EQ(KImplodeBuffer(out.data(), &size, in.data(), static_cast<u32>(in.size()), mode, dict), KCODEC_OK);
  out.resize(size);
  return out;
}

// Hands the status back instead of checking it, so the tests of damaged streams can compare it.
// The size must stay within the room after a failure too.
u32 Explode(const Bytes& stream, std::size_t room, Bytes* out) {
  ExactBuffer buf(room);
  u32 size = static_cast<u32>(room);
  u32 status = KExplodeBuffer(buf.data, &size, stream.data(), static_cast<u32>(stream.size()));
  EXPECT_LE(size, room);
  *out = buf.Take(size);
  return status;
}

// Cookie for the two callbacks below. It borrows the stream, which must outlive the call, while
// the output is its own.
struct DynamiteIo {
  const Bytes* in;
  std::size_t pos;
  Bytes out;
};

// Gives fewer bytes than asked near the end and 0 once the stream is used up. The position never
// passes the size, so the subtraction can't wrap.
size_t DynamiteRead(void* buffer, size_t size, void* cookie) {
  auto* io = static_cast<DynamiteIo*>(cookie);
  size_t n = std::min(size, io->in->size() - io->pos);
  std::memcpy(buffer, io->in->data() + io->pos, n);
  io->pos += n;
  return n;
}

size_t DynamiteWrite(void* buffer, size_t size, void* cookie) {
  auto* io = static_cast<DynamiteIo*>(cookie);
  auto* b = static_cast<std::uint8_t*>(buffer);
  io->out.insert(io->out.end(), b, b + size);
  return size;
}

std::vector<NamedInput> Inputs() {
  std::vector<NamedInput> inputs = StandardInputs();
  Bytes longText = TextBytes(70000);
  // Repeats far apart, beyond every window, and near ones of every length.
  Bytes mixed = RandomBytes(20000, 17);
  // These 5000 bytes come back 20000 bytes after their first appearance, nearly five times the
  // largest dictionary, so no copy can reach them.
  Bytes tail(mixed.begin(), mixed.begin() + 5000);
  mixed.insert(mixed.end(), tail.begin(), tail.end());
  for (int len = 2; len < 600; len += 37) mixed.insert(mixed.end(), mixed.end() - 300, mixed.end() - 300 + len);
  inputs.push_back({"long_text", longText});
  inputs.push_back({"mixed_repeats", mixed});
  // Longer than the 518 bytes a single copy can cover, so the run needs a chain of copies.
  inputs.push_back({"long_run", Bytes(9000, 'x')});
  return inputs;
}

TEST(KImplode, RoundTripsInEveryModeAndDictionary) {
  for (const NamedInput& input : Inputs()) {
    for (u32 mode : {KIMPLODE_BINARY, KIMPLODE_TEXT}) {
      for (u32 dict : {1024u, 2048u, 4096u}) {
        SCOPED_TRACE(input.name + " mode " + std::to_string(mode) + " dict " + std::to_string(dict));
        Bytes stream = Implode(input.data, mode, dict);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(stream[0], mode);
        // The second header byte is the number of low distance bits. With 64 distance codes above
        // them, 4 bits reach 64 * 16 = 1024 bytes, 5 reach 2048 and 6 reach 4096.
        EXPECT_EQ(stream[1], dict == 1024 ? 4 : dict == 2048 ? 5 : 6);
        Bytes back;
        // The room is exactly the input's size, so the decoder must still accept the end code when
        // the room is already full.
        ASSERT_EQ(Explode(stream, input.data.size(), &back), KCODEC_OK);
        EXPECT_EQ(back, input.data);
      }
    }
  }
}

// The independent decoder knows only the binary literal mode (it answers
// "not implemented" to text mode streams).
TEST(KImplode, AnIndependentDecoderReadsOurBinaryStreams) {
  for (const NamedInput& input : Inputs()) {
    for (u32 mode : {KIMPLODE_BINARY}) {
      for (u32 dict : {1024u, 2048u, 4096u}) {
        SCOPED_TRACE(input.name + " mode " + std::to_string(mode) + " dict " + std::to_string(dict));
        Bytes stream = Implode(input.data, mode, dict);
        DynamiteIo io{&stream, 0, {}};
        ASSERT_EQ(dynamite_explode(DynamiteRead, DynamiteWrite, &io), DYNAMITE_SUCCESS);
        EXPECT_EQ(io.out, input.data);
      }
    }
  }
}

TEST(KImplode, CompressesWhatRepeats) {
  Bytes text = TextBytes(4096);
  EXPECT_LT(Implode(text, KIMPLODE_TEXT, 4096).size(), text.size() / 2);
  EXPECT_LT(Implode(text, KIMPLODE_TEXT, 4096).size(), Implode(text, KIMPLODE_BINARY, 4096).size());
  // One literal and eight copies from distance 1 cover 4096 zeros. At 24 bits a copy, plus header
  // and end code, that comes to about 30 bytes.
  EXPECT_LT(Implode(Bytes(4096, 0), KIMPLODE_BINARY, 4096).size(), 40u);
  Bytes noise = RandomBytes(4096, 2);
  // A binary literal costs 9 bits for 8, or 112.5 percent, so the limit of 115 leaves a little for
  // header and end code.
  EXPECT_LT(Implode(noise, KIMPLODE_BINARY, 4096).size(), noise.size() * 115 / 100);
}

// A bit stream from a text of 0s and 1s, first bit first.
Bytes Bits(u8 mode, u8 dict, const std::string& bits) {
  Bytes out = {mode, dict};
  u32 acc = 0, n = 0;
  for (char c : bits) {
    // Blanks only set the codes apart for the reader and add no bits.
    if (c != '0' && c != '1') continue;
    // Fills each byte from its lowest bit up. The literal 'A', "0 10000010", gives the byte 0x82
    // and leaves its ninth bit, a 0, for the next byte.
    acc |= static_cast<u32>(c == '1') << n;
    if (++n == 8) {
      out.push_back(static_cast<u8>(acc));
      acc = n = 0;
    }
  }
  // The last byte is padded with zero bits. Nothing is added when the bits end on a byte boundary.
  if (n) out.push_back(static_cast<u8>(acc));
  return out;
}

// A copy flag, the longest length code and its eight extra bits all set make length 519, which
// marks the end and has no distance after it. Packed, it is the bytes 01 FF.
const char kEnd[] = "1 0000000 11111111";

// Round trips would still pass if both directions shared a wrong table. These streams tie the
// decoder to the format without using the encoder.
TEST(KImplode, DecodesHandBuiltStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    Bytes expected;
  } cases[] = {
      // literal 'A', then a copy of length 3 ("11") from distance 1 (code "11", low bits 0000)
      {"literal and overlapping copy", Bits(0, 4, std::string("0 10000010 1 11 11 0000 ") + kEnd), Bytes(4, 'A')},
      // a copy of length 2 ("101") takes two low distance bits: distance 2
      {"two-byte copy", Bits(0, 6, std::string("0 10000010 0 01000010 1 101 11 10 ") + kEnd), {'A', 'B', 'A', 'B'}},
      // text mode: space has the one 4-bit code "1111"; the 5-bit codes
      // follow in byte order, so 'E', 'a' and 'e' are "11101", "11100", "11011"
      {"text literals", Bits(1, 5, std::string("0 1111 0 11101 0 11100 0 11011 ") + kEnd), {' ', 'E', 'a', 'e'}},
      // length 10 ("00100", one extra bit 0) from distance 1
      {"extra length bits", Bits(0, 4, std::string("0 10000010 1 00100 0 11 0000 ") + kEnd), Bytes(11, 'A')},
      {"empty", Bits(0, 4, kEnd), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes back;
    // The room exceeds each expected output, so decoding has to stop at the end code and not
    // because the room is full.
    ASSERT_EQ(Explode(c.stream, 100, &back), KCODEC_OK);
    EXPECT_EQ(back, c.expected);
  }
}

// The copy from too far back has distance code 1 and low bits 0, so distance 16 + 0 + 1 = 17 with
// one byte written. Dropping two bytes always breaks the 16-bit end code, even when padding
// follows it.
TEST(KImplode, DamagedStreamsFailWithTheirReason) {
  Bytes good = Implode(TextBytes(3000), KIMPLODE_BINARY, 2048);
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t room;
    u32 status;
  } cases[] = {
      {"no header", {}, 100, KCODEC_TRUNCATED},
      {"half a header", {0}, 100, KCODEC_TRUNCATED},
      {"literal mode 2", {2, 4, 0xFF, 0xFF}, 100, KCODEC_BAD_HEADER},
      {"dictionary 3", {0, 3, 0xFF, 0xFF}, 100, KCODEC_BAD_HEADER},
      {"dictionary 7", {0, 7, 0xFF, 0xFF}, 100, KCODEC_BAD_HEADER},
      {"copy before the start", Bits(0, 4, std::string("1 11 11 0000 ") + kEnd), 100, KCODEC_BAD_DATA},
      {"copy from too far back", Bits(0, 4, std::string("0 10000010 1 11 1011 0000 ") + kEnd), 100, KCODEC_BAD_DATA},
      {"no end code", Bytes(good.begin(), good.end() - 2), 3000, KCODEC_TRUNCATED},
      {"more output than room", good, 2999, KCODEC_NO_ROOM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes back;
    EXPECT_EQ(Explode(c.stream, c.room, &back), c.status);
  }
}

TEST(KImplode, MutatedStreamsNeverWritePastTheRoom) {
  Bytes text = TextBytes(6000);
  std::mt19937 rng(4);
  for (u32 mode : {KIMPLODE_BINARY, KIMPLODE_TEXT}) {
    Bytes good = Implode(text, mode, 4096);
    for (int trial = 0; trial < 300; ++trial) {
      Bytes bad = good;
      // Starts at index 2 to keep the header intact, so the damage reaches the bit decoder instead
      // of being refused at once. One to three flips are made, and two may hit the same bit and
      // cancel out.
      for (int k = 0; k < 1 + trial % 3; ++k) bad[2 + rng() % (bad.size() - 2)] ^= static_cast<u8>(1u << (rng() % 8));
      Bytes back;
      // A flipped literal bit can still decode well, so no single status is expected. The room
      // check is the one inside Explode.
      EXPECT_NE(Explode(bad, 1 + rng() % 6000, &back), KCODEC_INVALID_ARG);
    }
  }
}

// Input and output for the callbacks of either direction; piece caps what one read hands out.
struct Trickle {
  const Bytes* in;
  std::size_t pos;
  std::size_t piece;
  Bytes out;
};

// The size holds what the codec asks for, and the return value is what it gets. A short answer is
// not the end of the input, only 0 is.
u32 TrickleRead(char* buffer, u32* size, void* param) {
  auto* t = static_cast<Trickle*>(param);
  std::size_t n = std::min({static_cast<std::size_t>(*size), t->piece, t->in->size() - t->pos});
  std::memcpy(buffer, t->in->data() + t->pos, n);
  t->pos += n;
  return static_cast<u32>(n);
}

void TrickleWrite(char* buffer, u32* size, void* param) {
  auto* t = static_cast<Trickle*>(param);
  t->out.insert(t->out.end(), buffer, buffer + *size);
}

TEST(KImplode, CallbacksMayHandOutInputInSmallPieces) {
  Bytes text = TextBytes(20000);
  Bytes whole = Implode(text, KIMPLODE_TEXT, 4096);
  // The same work buffers serve every round without being cleared, so each call has to set up its
  // own state.
  void* implodeWork = KMemAlloc(KIMPLODE_WORK_SIZE, __FILE__, __LINE__, 0);
  void* explodeWork = KMemAlloc(KEXPLODE_WORK_SIZE, __FILE__, __LINE__, 0);
  for (std::size_t piece : {1u, 3u, 517u}) {
    SCOPED_TRACE(piece);
    Trickle in{&text, 0, piece, {}};
    ASSERT_EQ(KImplode(TrickleRead, TrickleWrite, implodeWork, &in, KIMPLODE_TEXT, 4096), KCODEC_OK);
    // The stream must not depend on how the input was cut up, so the match search can't settle for
    // whatever one read brought.
    EXPECT_EQ(in.out, whole);
    Trickle back{&whole, 0, piece, {}};
    ASSERT_EQ(KExplode(TrickleRead, TrickleWrite, explodeWork, &back), KCODEC_OK);
    EXPECT_EQ(back.out, text);
  }
  // Each call below has one wrong argument, first the dictionary and then the mode, so neither
  // refusal can hide the other.
  Trickle t{&text, 0, 1, {}};
  EXPECT_EQ(KImplode(TrickleRead, TrickleWrite, implodeWork, &t, KIMPLODE_BINARY, 8192), KCODEC_INVALID_ARG);
  EXPECT_EQ(KImplode(TrickleRead, TrickleWrite, implodeWork, &t, 2, 1024), KCODEC_INVALID_ARG);
  KMemFree(implodeWork, __FILE__, __LINE__, 0);
  KMemFree(explodeWork, __FILE__, __LINE__, 0);
}

}  // namespace
