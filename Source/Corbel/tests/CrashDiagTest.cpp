// Crash diagnostics: frame walks and captures, the line formats, register
// groups, image headers, the module list and the other threads' sections.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/CrashDiag.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "VqTest.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Checks the crash diagnostics against hand-built stacks, records and images with known answers,
// then against the running process, its loaded images and a second thread. The dump functions hand
// their text piece by piece to Collect, which appends it to this vector; Joined glues the pieces
// together for checks that should not depend on where a piece ends. The vector is shared by the
// whole file and keeps what an earlier dump left, so it has to be cleared before each dump.
std::vector<std::string> Lines;
void Collect(void*, const char* text) { Lines.push_back(text); }

std::string Joined() {
  std::string all;
  for (const std::string& l : Lines) all += l;
  return all;
}

// ---- frame walks ----

TEST(CrashCaptureFrames, AFramePointerChainIsWalkedWhileItClimbsTheStack) {
  // A real capture serves as the base for each case; only rip, rbp and rsp are replaced below, so
  // the other fields hold plausible values.
  PlatCpuContext here;
  PlatCaptureContext(&here);
  // A stack of its own: a private read-write mapping, as thread stacks are.
  const std::size_t size = 65536;
  auto* region = static_cast<u64*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  // Word 8192 - 64 = 8128 of the region. With the chain at the very top, a walk that overruns the
  // stack's end leaves the mapping at once.
  u64* area = region + (size / 8) - 64;  // the last 64 words, up to the top
  const u64 at = reinterpret_cast<u64>(area);
  auto slot = [&](int i) { return at + 8 * static_cast<u64>(i); };
  // A frame is two words: the saved frame pointer and, above it, the return address. In "three
  // links" rbp is slot 4, which gives 0x2222 and leads to slot 10, which gives 0x3333 and leads to
  // slot 20. The link saved there is 0, which does not climb, so 0x4444 is not reported. In "link
  // past the stack top" the link is aligned and higher, so 0x2222 still counts, but nothing can be
  // read at its target and the walk ends.
  struct Case {
    const char* name;
    u64 rbp;
    std::vector<std::pair<int, std::pair<u64, u64>>> words;  // slot: saved fp, return address
    u32 skip;
    std::vector<u64> expected;
  } cases[] = {
      {"no frame pointer", 0, {}, 0, {0x1111}},
      // A link is followed only when the frame it saved lies higher up.
      {"three links", slot(4), {{4, {slot(10), 0x2222}}, {10, {slot(20), 0x3333}}, {20, {0, 0x4444}}}, 0,
       {0x1111, 0x2222, 0x3333}},
      {"skip one", slot(4), {{4, {slot(10), 0x2222}}, {10, {slot(20), 0x3333}}, {20, {0, 0x4444}}}, 1,
       {0x2222, 0x3333}},
      {"link pointing down", slot(10), {{10, {slot(4), 0x2222}}}, 0, {0x1111}},
      {"misaligned link", slot(4), {{4, {slot(10) + 3, 0x2222}}}, 0, {0x1111}},
      {"link past the stack top", slot(4), {{4, {~0ull - 63, 0x2222}}}, 0, {0x1111, 0x2222}},
      {"skip past the end", 0, {}, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Words left by the previous case could otherwise extend this one's chain.
    std::memset(area, 0, 64 * sizeof(u64));
    for (const auto& w : c.words) {
      area[w.first] = w.second.first;
      area[w.first + 1] = w.second.second;
    }
    PlatCpuContext ctx = here;
    // The first frame comes from rip, not from the stack, which is why 0x1111 is expected even
    // without a frame pointer.
    ctx.rip = 0x1111;
    ctx.rbp = c.rbp;
    ctx.rsp = at;  // the chain lies above the stack pointer
    CrashFrame frames[CRASH_MAX_FRAMES];
    const u32 n = CrashCaptureFrames(&ctx, PlatThreadCurrentId(), frames, c.skip);
    std::vector<u64> got;
    for (u32 i = 0; i < n; ++i) got.push_back(frames[i].address);
    EXPECT_EQ(got, c.expected);
    // With a skip the first entry is a caller, whose stack pointer is no longer rsp; with n zero
    // there is no entry to look at.
    if (n && c.skip == 0) {
      EXPECT_EQ(frames[0].stackPointer, at);
    }
  }
  munmap(region, size);
}

// Kept out of line so that it has a frame and a symbol of its own. The empty asm after the call
// keeps the compiler from turning the call into a tail jump, which would take this function off
// the stack before the walk.
__attribute__((noinline)) u32 CaptureHere(CrashFrame* frames, u32 skip) {
  const u32 n = CrashCaptureFrames(nullptr, PlatThreadCurrentId(), frames, skip);
  __asm__ volatile("" ::: "memory");
  return n;
}

TEST(CrashCaptureFrames, ASkipDropsTheInnermostFramesOfTheCallingThread) {
  CrashFrame all[CRASH_MAX_FRAMES], skipped[CRASH_MAX_FRAMES];
  const u32 n = CaptureHere(all, 0);
  // The two calls return to different addresses in the test body. A skip of 4 drops that frame
  // along with CaptureHere's, so the remaining addresses can be compared one to one.
  const u32 m = CaptureHere(skipped, 4);
  // Also guards the unsigned n - 4 in the next check against wrapping.
  ASSERT_GT(n, 4u);
  ASSERT_EQ(m, n - 4);
  for (u32 i = 0; i < m; ++i) EXPECT_EQ(skipped[i].address, all[i + 4].address) << i;
  EXPECT_EQ(CaptureHere(skipped, n), 0u);
  // The first frame is the caller of the capture.
  CrashFrameInfo info;
  CrashResolveFrame(all[0].address, &info);
  EXPECT_THAT(std::string(info.symbol), HasSubstr("CaptureHere"));
  EXPECT_STREQ(info.source, "CrashDiagTest.cpp");
}

// ---- line formats ----

CrashFrameInfo Info(const char* symbol, u64 displacement, const char* module, const char* source, u32 line) {
  CrashFrameInfo info;
  // Zeroes the whole record first, so unused bytes are zero; the long-symbol check below relies on
  // this for its terminator.
  std::memset(&info, 0, sizeof(info));
  std::snprintf(info.symbol, sizeof(info.symbol), "%s", symbol);
  info.displacement = displacement;
  std::snprintf(info.module, sizeof(info.module), "%s", module);
  std::snprintf(info.source, sizeof(info.source), "%s", source);
  info.line = line;
  return info;
}

TEST(CrashFormatFrameLine, SymbolAndRawForms) {
  CrashFrame frame;
  frame.address = 0x401A2Bu;
  // Only parameters 0 and 3 are set; the expected line shows 1 and 2 as zeros, so the test counts
  // on a new CrashFrame starting out cleared.
  CrashFrame withParams = frame;
  withParams.parametersValid = true;
  withParams.parameters[0] = 1;
  withParams.parameters[3] = 0xFF;
  struct Case {
    const CrashFrame* frame;
    CrashFrameInfo info;
    bool symbols;
    const char* line;
  } cases[] = {
      {&frame, Info("Main", 16, "Game", "GameMain.cpp", 164), true,
       "0000000000401A2B Game         Main+16 (GameMain.cpp,164)\n"},
      {&frame, Info("Run", 0, "Game", "", 0), true, "0000000000401A2B Game         Run+0\n"},
      {&frame, Info("Main", 16, "Game", "GameMain.cpp", 164), false, "DBG-ADDR<0000000000401A2B>(\"Game\")\n"},
      {&frame, Info("", 0, "", "", 0), true, "DBG-ADDR<0000000000401A2B>(\"\")\n"},
      {&withParams, Info("", 0, "libc.so.6", "", 0), false,
       "DBG-ADDR<0000000000401A2B>(\"libc.so.6\") "
       "(0000000000000001,0000000000000000,0000000000000000,00000000000000FF)\n"},
  };
  // The raw form appears in two situations: when symbols are not wanted, and when they are wanted
  // but the name is empty. The source suffix goes away when there is no source name, and the
  // displacement is decimal.
  for (const Case& c : cases) {
    char out[CRASH_LINE_MAX];
    CrashFormatFrameLine(*c.frame, c.info, c.symbols, out, sizeof(out));
    EXPECT_STREQ(out, c.line);
  }
  // A long symbol is cut so that the line, newline included, fits.
  std::string longName(2000, 's');
  CrashFrameInfo big = Info("", 1, "Game", "", 0);
  // Fills all but the last byte, which stays zero from Info and ends the string. In the 64-byte
  // buffer the line then takes indexes 0 to 62, with the newline at 62 and the terminator at 63.
  std::memset(big.symbol, 's', sizeof(big.symbol) - 1);
  char out[64];
  CrashFormatFrameLine(frame, big, true, out, sizeof(out));
  EXPECT_EQ(std::strlen(out), 63u);
  EXPECT_EQ(out[62], '\n');
}

TEST(CrashFormatModuleLine, IdentityAndStamp) {
  CrashModuleRecord m;
  std::memset(&m, 0, sizeof(m));
  m.base = 0x7F0000400000ull;
  m.size = 0x1F000;
  std::snprintf(m.name, sizeof(m.name), "libz.so.1");
  std::snprintf(m.path, sizeof(m.path), "/usr/lib/libz.so.1");
  // Every byte differs, so a swapped or misplaced field would show in the text.
  m.guid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  char out[CRASH_LINE_MAX];
  CrashFormatModuleLine(m, out, sizeof(out));
  EXPECT_STREQ(out,
               "DBG-MODULE<00007F0000400000 0001f000 \"libz.so.1\" \"/usr/lib/libz.so.1\" 0 "
               "{01020304-0506-0708-090a0b0c0d0e0f10} 0 0>\n");
  // A zero stamp is left out altogether, so the line above ends in "0 0>". A nonzero one adds a
  // field padded with blanks to eight columns: 0xBEEF becomes four blanks and "beef".
  m.headerStamp = 0xBEEF;
  m.age = 2;
  CrashFormatModuleLine(m, out, sizeof(out));
  EXPECT_THAT(std::string(out), HasSubstr("} 2 0     beef>\n"));
}

TEST(CrashFormatThreadHeader, NamesTheMainThreadAndShowsTheStack) {
  char out[CRASH_LINE_MAX];
  CrashFormatThreadHeader(0x1234, false, 0, 0, 0, out, sizeof(out));
  EXPECT_STREQ(out, "Thread 0x00001234\n");
  // The name depends on the id matching the main thread's, and the bracket on the flag that
  // follows it. The id changes from run to run, hence a pattern, which has to match the whole
  // line.
  CrashFormatThreadHeader(CrashGetMainThreadId(), true, 0x7FFF0000, 512, 8388608, out, sizeof(out));
  EXPECT_THAT(std::string(out), MatchesRegex("Thread 0x[0-9a-f]{8} \"Main Thread\" \\[Stack Base: 0x000000007FFF0000 "
                                             "Used Space: 512/8388608 bytes\\]\n"));
}

TEST(CrashDumpRegisters, WritesTheGroupsTheContextHolds) {
  PlatCpuContext c;
  c.rax = 0x11;
  c.r15 = 0xF15;
  c.rip = 0x401000;
  c.cs = 0x33;
  c.gs = 0x2B;
  // The control word is stored low byte first: 0x7F, 0x03 reads as 0x037F.
  c.fxsave[0] = 0x7F;  // control word
  c.fxsave[1] = 0x03;
  // ST0: low, middle and top words of the 80-bit register.
  const u8 st0[10] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
  std::memcpy(c.fxsave + 32, st0, 10);
  // The XMM registers start at byte 160 and take 16 bytes each, so this is byte 160 + 240 + 12 =
  // 412, the low byte of that dword.
  c.fxsave[160 + 16 * 15 + 12] = 0x44;  // the last dword of XMM15

  Lines.clear();
  c.flags = PLAT_CONTEXT_INTEGER;
  CrashDumpContextRegisters(c, Collect, nullptr);
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_THAT(Lines[0], HasSubstr("   RAX:0x0000000000000011   RBX:"));
  EXPECT_THAT(Lines[0], HasSubstr("   R15:0x0000000000000f15\n\n"));

  // Without this the RAX text of the first dump would still be there and fail the check that the
  // integer group is absent.
  Lines.clear();
  c.flags = PLAT_CONTEXT_CONTROL | PLAT_CONTEXT_SEGMENTS | PLAT_CONTEXT_FLOATING | PLAT_CONTEXT_EXTENDED;
  CrashDumpContextRegisters(c, Collect, nullptr);
  const std::string all = Joined();
  EXPECT_EQ(all.find("RAX"), std::string::npos);
  EXPECT_THAT(all, HasSubstr("   RIP:0x0000000000401000"));
  EXPECT_THAT(all, HasSubstr("    CS:0x00000033    SS:"));
  EXPECT_THAT(all, HasSubstr("    GS:0x0000002b\n\n"));
  EXPECT_THAT(all, HasSubstr("  CTRL:0x0000037f  STAT:0x00000000\n"));
  EXPECT_THAT(all, HasSubstr("   ST0:0x00000001 0x00000002 0x00000003   ST1:"));
  EXPECT_THAT(all, HasSubstr(" XMM15:0x00000000 0x00000000 0x00000000 0x00000044\n"));
}

// ---- image headers ----

// A small image in memory: header, two loadable segments and a build note.
std::vector<u8> FakeImage(bool withNote) {
  std::vector<u8> img(4096, 0);
  auto put16 = [&](std::size_t at, u16 v) { std::memcpy(&img[at], &v, 2); };
  auto put32 = [&](std::size_t at, u32 v) { std::memcpy(&img[at], &v, 4); };
  auto put64 = [&](std::size_t at, u64 v) { std::memcpy(&img[at], &v, 8); };
  // The ELF magic, then 64-bit class, little-endian data and version 1.
  const u8 ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::memcpy(img.data(), ident, sizeof(ident));
  put64(0x20, 64);  // program headers right after the header
  put16(0x36, 56);
  put16(0x38, withNote ? 3 : 2);
  auto phdr = [&](int i, u32 type, u64 vaddr, u64 filesz, u64 memsz) {
    const std::size_t at = 64 + 56 * static_cast<std::size_t>(i);
    put32(at, type);
    put64(at + 16, vaddr);
    put64(at + 32, filesz);
    put64(at + 40, memsz);
  };
  phdr(0, 1, 0, 0x800, 0x800);
  // The image size comes from the memory size of the highest segment, not its file size: 0x1000 +
  // 0x2345 = 0x3345, not rounded to pages.
  phdr(1, 1, 0x1000, 0x200, 0x2345);
  if (withNote) {
    // The 36 bytes are a 12-byte note header, the 4-byte name "GNU" with its terminator, and 20
    // bytes of identity, which therefore starts at 0x410.
    phdr(2, 4, 0x400, 36, 36);
    put32(0x400, 4);   // name size
    put32(0x404, 20);  // identity size
    put32(0x408, 3);   // build identity
    std::memcpy(&img[0x40C], "GNU", 4);
    for (int i = 0; i < 20; ++i) img[0x410 + i] = static_cast<u8>(0xA0 + i);
  }
  return img;
}

TEST(CrashReadModuleHeaders, SizeAndBuildIdentity) {
  CrashModuleRecord r;
  std::vector<u8> img = FakeImage(true);
  ASSERT_TRUE(CrashReadModuleHeaders(reinterpret_cast<u64>(img.data()), &r));
  EXPECT_EQ(r.size, 0x3345u);
  // The identity bytes run A0, A1, A2 and so on. The first 16 fill the guid as it lies in memory,
  // so the integer fields read little-endian; the last four bytes are dropped.
  EXPECT_EQ(r.guid.data1, 0xA3A2A1A0u);
  EXPECT_EQ(r.guid.data2, 0xA5A4u);
  EXPECT_EQ(r.guid.data3, 0xA7A6u);
  EXPECT_EQ(r.guid.data4[0], 0xA8);
  EXPECT_EQ(r.guid.data4[7], 0xAF);
  EXPECT_EQ(r.signature, 0u);
  EXPECT_EQ(r.headerStamp, 0u);

  // The record is reused on purpose: the reader has to clear the guid of the previous image when
  // this one has no note.
  img = FakeImage(false);
  ASSERT_TRUE(CrashReadModuleHeaders(reinterpret_cast<u64>(img.data()), &r));
  const u8 zero[16] = {0};
  EXPECT_EQ(std::memcmp(&r.guid, zero, 16), 0);

  img[1] = 'X';  // no image
  EXPECT_FALSE(CrashReadModuleHeaders(reinterpret_cast<u64>(img.data()), &r));
  // Unreadable memory is no image either.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Any plain read of this page would fault, so the reader has to find out that it is unreadable
  // and return false.
  void* none = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  EXPECT_FALSE(CrashReadModuleHeaders(reinterpret_cast<u64>(none), &r));
  munmap(none, page);
}

TEST(CrashDumpModules, OneLinePerImageInAscendingOrder) {
  Lines.clear();
  CrashDumpModules(Collect, nullptr);
  ASSERT_GT(Lines.size(), 2u);
  u64 previous = 0;
  bool self = false;
  for (const std::string& l : Lines) {
    // Has to stop the test on a mismatch, since substr(11) throws on a shorter line.
    ASSERT_EQ(l.rfind("DBG-MODULE<", 0), 0u) << l;
    const u64 base = std::stoull(l.substr(11, 16), nullptr, 16);
    // Strictly greater, so an image listed twice fails as well, and so does a base of zero.
    EXPECT_GT(base, previous) << l;
    previous = base;
    self |= l.find("\"" + PlatGetExecutablePath() + "\"") != std::string::npos;
  }
  EXPECT_TRUE(self);
}

std::atomic<bool> gRelease{false};
// Holds the worker's thread id; zero means it has not arrived yet.
std::atomic<u32> gWaiting{0};

__attribute__((noinline)) void WaitingInAKnownPlace() {
  // Stored from inside this function, so once the id is visible the function is sure to be on the
  // worker's stack.
  gWaiting.store(PlatThreadCurrentId());
  while (!gRelease.load()) PlatSleep(1);
  __asm__ volatile("" ::: "memory");
}

TEST(CrashDumpOtherThreads, EveryOtherThreadWithItsSymbols) {
  gRelease.store(false);
  gWaiting.store(0);
  std::thread worker(WaitingInAKnownPlace);
  while (!gWaiting.load()) PlatSleep(1);
  Lines.clear();
  CrashDumpOtherThreads(Collect, nullptr, 0);
  // The worker has to stay in its loop until the dump is done, and be released before the join or
  // the join would never return. The checks come after the join, so a failing one cannot leave the
  // thread running.
  gRelease.store(true);
  worker.join();
  const std::string all = Joined();
  char header[48];
  std::snprintf(header, sizeof(header), "Thread 0x%08x [Stack Base: 0x", gWaiting.load());
  EXPECT_THAT(all, HasSubstr(header));
  EXPECT_THAT(all, HasSubstr("WaitingInAKnownPlace()+"));
  EXPECT_THAT(all, HasSubstr(" CrashDiagTest "));
  // The calling thread is not among them.
  std::snprintf(header, sizeof(header), "Thread 0x%08x", PlatThreadCurrentId());
  EXPECT_EQ(all.find(header), std::string::npos);
}

// ---- files ----

TEST(CrashFiles, FolderTreesCopiesAndLongPaths) {
  vqtest::TempDir dir;
  EXPECT_TRUE(CrashCreateFolderTree((dir / "a/b/c").c_str()));
  EXPECT_TRUE(CrashCreateFolderTree((dir / "a/b/c").c_str()));  // there already
  vqtest::WriteText(dir / "a/file", "x");
  EXPECT_FALSE(CrashCreateFolderTree((dir / "a/file").c_str()));
  EXPECT_FALSE(CrashCreateFolderTree((dir / "a/file/sub").c_str()));
  // A single name of 300 characters is longer than the 255 bytes that Linux file systems usually
  // allow.
  EXPECT_FALSE(CrashCreateFolderTree((dir.Path() + "/" + std::string(300, 'n')).c_str()));

  EXPECT_TRUE(CrashCopyFile((dir / "a/file").c_str(), (dir / "copy").c_str()));
  EXPECT_FALSE(CrashCopyFile((dir / "a/file").c_str(), (dir / "copy").c_str()));  // the target exists
  EXPECT_TRUE(CrashFileExists((dir / "copy").c_str()));
  EXPECT_FALSE(CrashFileExists((dir / "none").c_str()));

  // No minidump can be written here.
  EXPECT_FALSE(MiniDumpWrite((dir / "Minidump.dmp").c_str(), "", nullptr, 0));
  // A refused dump must not leave an empty file behind either.
  EXPECT_FALSE(vqtest::Exists(dir / "Minidump.dmp"));
}

}  // namespace
