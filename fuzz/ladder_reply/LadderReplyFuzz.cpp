// The fuzzer's bytes as the realm client's ladder replies to an open ladder
// pane, with tab presses, look-ups and paging steps between them. Whatever
// the replies hold, the list keeps its entry count of lines (1000 or 200),
// every line is a placeholder or a rank in order, and the category shown
// is one of the ladder's own.
//
// Input: a byte choosing the ladder, then steps of an operation byte, a
// length byte and that many bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiLadder.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "fuzz/FuzzControls.h"
#include "fuzz/FuzzRoot.h"
#include "net/Gh/GhClient.h"

namespace {

u64 gNow = 1000000;
u64 Now() { return gNow; }
GhClientInterface gClient{};
StartOptions gOptions{};
constexpr u32 kBases[4] = {LADDER_CLASSIC_HARDCORE, LADDER_CLASSIC_SOFTCORE, LADDER_EXPANSION_HARDCORE,
                           LADDER_EXPANSION_SOFTCORE};

void Check(u32 base) {
  ControlRecord* list = LadderList();
  if (!list) return;  // a reply of no ranks gave the message in its place
  const i32 lines = VqWinTextBoxGetLineCount(list);
  FuzzCheck(lines == 1000 || lines == 200);
  const u32 category = LadderCurrentCategory();
  FuzzCheck(category >= base && category < base + 8);
  for (i32 i = 0; i < lines; i += 37) {
    const char16_t* rank = VqWinTextBoxGetCellText(list, i, 0);
    FuzzCheck(rank != nullptr);
    if (rank[0] == u'-') continue;
    char digits[16];
    Unicode::unicode2Win(digits, rank, sizeof(digits));
    FuzzCheck(std::to_string(i + 1) == digits);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzControlsStart(FuzzRoot(), Now, {"Font16", "Font8", "Font30", "Font42", "FontFormal10"});
  for (u16 id : {5102, 5103, 5139, 5317, 5318, 5320, 5321, 5322, 4057, 5324, 5326, 10090, 10091})
    StringTableSetTestText(id, u"text");
  gClient.isConnected = [] { return 1u; };
  gOptions.comInt = &gClient;
  MultiBeginForTest(&gOptions);
  MultiLoadArt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const u32 base = kBases[data[0] % 4];
  LadderOpen(base, base >= LADDER_EXPANSION_HARDCORE);
  FuzzCheck(LadderList() != nullptr);
  for (size_t i = 1; i < size;) {
    const u8 op = data[i++];
    const size_t n = i < size ? data[i++] : 0;
    const size_t take = n < size - i ? n : size - i;
    std::vector<u8> bytes(data + i, data + i + take);
    i += take;
    switch (op % 5) {
      case 0:
      case 1: {
        // {u16 first, count, name size, category} then the entries, as many as came.
        if (bytes.size() < 5) break;
        const u32 first = bytes[0] | bytes[1] << 8;
        const u32 count = bytes[2] % 17, nameBytes = bytes[3] % 20, category = op % 5 == 0 ? bytes[4] : base;
        std::vector<u8> entries(bytes.begin() + 5, bytes.end());
        // The realm client hands over whole records only.
        entries.resize(static_cast<size_t>(count) * (nameBytes + 12));
        LadderReply(first, count, nameBytes, category, entries.empty() ? nullptr : entries.data());
        break;
      }
      case 2:
        LadderTabPressed(bytes.empty() ? 0 : bytes[0] % 8);
        break;
      case 3: {
        const std::string name(bytes.begin(), bytes.end());
        // As the profile pane asks: on the open ladder's own kind.
        LadderLookup(name.c_str(), base == LADDER_CLASSIC_HARDCORE || base == LADDER_EXPANSION_HARDCORE,
                     base >= LADDER_EXPANSION_HARDCORE);
        break;
      }
      default:
        gNow += 1500;
        LadderPagingStep();
        break;
    }
    Check(base);
  }
  MultiPaneClose();
  FuzzCheck(LadderList() == nullptr);
  return 0;
}
