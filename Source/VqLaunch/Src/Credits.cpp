/*
 * Decodes a localised credits text, lays it out as three lists of lines and rolls them through
 * three text boxes. CreditsOpen takes the steps in order: LoadText, CreditsLayout, CreditsFill,
 * then the scroll to the starting line. gScreen keeps the boxes and the recorded end position
 * between the opening and the timer's checks. Both the timer's end and the back button reset it
 * before the main menu opens, so a late tick finds no centre box and does nothing.
 */
#include "VqLaunch/Src/Credits.h"

#include <cstdio>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysInfo.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"

namespace {

// The column ids are the first of three in a row: 43 to 45 or 47 to 49, with the timer's 46
// between the two sets.
constexpr u32 kBackground = 41, kBack = 42, kTimer = 46;
constexpr u32 kClassicColumns = 43, kExpansionColumns = 47;
constexpr i32 kLeadIn = 50, kStartLine = 20, kEndMargin = 10;
constexpr i32 kHeadingColor = 1, kEntryColor = 4;
// A file bigger than any credits text is refused rather than read whole.
constexpr u32 kMaxFileSize = 1u << 20;

struct Screen {
  ControlRecord* column[3] = {};
  i32 endPosition = 0;
};
Screen gScreen;

bool AsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The text's lines as the reader steps over them: a line, then exactly two
// terminators, whatever they are.
class LineReader {
 public:
  // Keeps a reference, so the text must outlive the reader.
  explicit LineReader(const std::u16string& text) : m_text(text) {}
  bool AtEnd() const { return m_at >= m_text.size(); }
  std::u16string Peek() const {
    // Needs AtEnd() to be false: after an unterminated last line m_at lies past the end, where
    // substr throws.
    const std::size_t end = m_text.find(u'\0', m_at);
    return m_text.substr(m_at, end == std::u16string::npos ? std::u16string::npos : end - m_at);
  }
  std::u16string Take() {
    std::u16string line = Peek();
    // With "AB", two zeros and "CD", taking "AB" moves m_at from 0 to 4, onto the C. Line ends
    // must therefore be two characters, such as CR LF.
    m_at += line.size() + 2;
    return line;
  }
  bool AtHeading() const { return !AtEnd() && m_text[m_at] == u'*'; }

 private:
  const std::u16string& m_text;
  std::size_t m_at = 0;
};

void Pad(std::vector<CreditsLine>* column, std::size_t count) {
  while (column->size() < count) column->push_back({});
}

// The first visible line's place: the roll moves the line itself, not the
// box's index, so it is counted from the top.
i32 TopLine(ControlRecord* box) {
  const auto* r = reinterpret_cast<const TextBoxRecord*>(box);
  i32 at = 0;
  // If no line is marked as first visible, the walk runs to the end and gives the number of lines.
  for (const TextBoxLine* l = r->pFirst; l && l != r->pFirstVisible; l = l->pNext) ++at;
  return at;
}

bool LoadText(std::u16string* text) {
  const std::string name = CreditsFileName();
  HKFILE file = nullptr;
  if (!FileOpen(name.c_str(), &file)) {
    LogPrintf("Credits: %s cannot be opened", name.c_str());
    return false;
  }
  const u32 size = FileGetSize(file, nullptr);
  std::vector<u8> bytes(size <= kMaxFileSize ? size : 0);
  u32 got = 0;
  // An oversized file skips the read but still reaches FileClose. An empty one passes here without
  // a read and is refused below as holding no text.
  const bool read = size <= kMaxFileSize && (size == 0 || FileReadEx(file, bytes.data(), size, &got, nullptr, nullptr, 0));
  FileClose(file);
  if (!read || got != size) {
    LogPrintf("Credits: %s cannot be read (%u bytes)", name.c_str(), size);
    return false;
  }
  *text = CreditsDecode(bytes.data(), size);
  if (text->empty()) {
    LogPrintf("Credits: %s holds no text", name.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::u16string CreditsDecode(const u8* bytes, u32 size) {
  std::u16string text;
  if (!bytes || size <= 2) return text;
  const bool little = bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool big = bytes[0] == 0xFE && bytes[1] == 0xFF;
  if (little || big) {
    // FF FE 41 00 and FE FF 00 41 both give "A"; an odd last byte is dropped.
    for (u32 i = 2; i + 1 < size; i += 2)
      text.push_back(static_cast<char16_t>(little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]));
  } else {
    text.assign(bytes, bytes + size);
  }
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n') c = 0;
  return text;
}

CreditsColumns CreditsLayout(const std::u16string& text) {
  CreditsColumns out;
  Pad(&out.first, kLeadIn);
  Pad(&out.second, kLeadIn);
  Pad(&out.centre, kLeadIn);
  LineReader lines(text);
  bool ended = false;
  while (!ended && !lines.AtEnd()) {
    // A heading takes a row in all three columns and loses its asterisk.
    if (lines.AtHeading()) {
      out.first.push_back({});
      out.second.push_back({});
      out.centre.push_back({lines.Take().substr(1), kHeadingColor});
    } else {
      while (!lines.AtEnd() && !lines.AtHeading()) {
        const std::u16string a = lines.Peek();
        // A line that cannot start an entry ends the credits.
        if (a.empty() || !AsciiLetter(a[0])) {
          ended = true;
          break;
        }
        lines.Take();
        std::u16string b;
        // The second line is taken only when no heading comes next, so a group's odd last line is
        // centred alone. A blank second line is consumed and has the same effect.
        if (!lines.AtEnd() && !lines.AtHeading()) b = lines.Take();
        if (!b.empty()) {
          out.first.push_back({a, kEntryColor});
          out.second.push_back({b, kEntryColor});
        } else {
          out.centre.push_back({a, kEntryColor});
        }
        out.centre.push_back({});
      }
    }
    // Levelling happens after each heading or group. A group with one centred entry adds two
    // centre rows and none at the sides; the sides get two blanks here, then each column gets one
    // more as a gap.
    const std::size_t pair = std::max(out.first.size(), out.second.size());
    Pad(&out.first, pair);
    Pad(&out.second, pair);
    const std::size_t all = std::max(pair, out.centre.size());
    for (auto* column : {&out.first, &out.second, &out.centre}) {
      Pad(column, all);
      column->push_back({});
    }
  }
  return out;
}

std::string CreditsFileName() {
  char code[16] = {};
  StringTableGetLanguageCode(code, 0);
  char name[PLAT_MAX_PATH];
  std::snprintf(name, sizeof(name), "%s\\UI\\%s\\%s", "DATA\\LOCAL", code,
                SysIsExpansionInstalled() ? "ExpansionCredits.txt" : "Credits.txt");
  return name;
}

void CreditsOpen() {
  LaunchLogScreen("credits");
  std::u16string text;
  // A missing or empty credits file leaves the menu up rather than ending
  // the program.
  if (!LoadText(&text)) {
    MainMenuOpen();
    return;
  }
  MenuClearScreen();
  MenuPaletteLoad(MENU_SKY_DAT, MENU_SKY_PL2);
  MenuAddControl(kBackground);
  MenuAddControl(kBack);
  const u32 first = SysIsExpansionInstalled() ? kExpansionColumns : kClassicColumns;
  for (u32 k = 0; k < 3; ++k) gScreen.column[k] = MenuAddControl(first + k);
  VqWinTimerSetRepeating(MenuAddControl(kTimer));

  gScreen.endPosition = CreditsFill(gScreen.column, CreditsLayout(text));
  for (ControlRecord* column : gScreen.column) VqWinTextBoxScrollTo(column, kStartLine);
}

i32 CreditsFill(ControlRecord* const boxes[3], const CreditsColumns& columns) {
  const std::vector<CreditsLine>* lists[3] = {&columns.first, &columns.second, &columns.centre};
  // A missing box is skipped, but without the centre box there is no end to report and the result
  // is 0.
  for (u32 k = 0; k < 3; ++k)
    if (boxes[k])
      for (const CreditsLine& line : *lists[k]) VqWinTextBoxAddLine(boxes[k], line.text.c_str(), line.color, 0, 0);
  ControlRecord* centre = boxes[2];
  if (!centre) return 0;
  for (i32 k = 0; k < kLeadIn; ++k) VqWinTextBoxAddLine(centre, u"", kEntryColor, 0, 0);
  VqWinTextBoxAddLine(centre, u"The End", kEntryColor, 0, 0);
  return VqWinTextBoxGetTopLine(centre);
}

u32 CreditsTickAction(ControlRecord*, MSGPARAMS*) {
  // With an end position of 300, the credits close once the centre's first visible line reaches
  // 290.
  if (gScreen.column[2] && gScreen.endPosition <= CreditsCentreTopLine() + kEndMargin) {
    gScreen = Screen{};
    LogPrintf("Launcher: credits end");
    MainMenuOpen();
  }
  return 1;
}

u32 CreditsBackAction(ControlRecord*, MSGPARAMS*) {
  gScreen = Screen{};
  MainMenuOpen();
  return 1;
}

i32 CreditsEndPosition() { return gScreen.endPosition; }
i32 CreditsCentreTopLine() { return gScreen.column[2] ? TopLine(gScreen.column[2]) : 0; }
