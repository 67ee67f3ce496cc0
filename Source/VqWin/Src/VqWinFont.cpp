// The window library's fonts: a glyph cel and a ".tbl" glyph table per font,
// text measured from the table alone and drawn glyph by glyph through the
// renderer's image operations.
#include "VqWin/Src/VqWinFont.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

// Indexed by FontId, so the order has to match the ids. One name serves both the cel and its
// ".tbl" table.
constexpr const char* kFontNames[FONT_COUNT] = {
    "Font8",  "Font16",       "Font30",        "Font42",         "FontFormal10",        "FontFormal12",
    "Font6",  "Font24",       "FontFormal11",  "FontExocet10",   "FontRidiculous",      "FontExocet8",
    "ReallyTheLastSucker",    "FontInGameChat"};

constexpr FontId kChatFont = 13;
constexpr u32 kPathSize = 80;  // 79 characters and the terminator
// Counted in Ticks() units, each being 1024 counts of PlatGetTickCount.
constexpr u32 kSweepTicks = 600, kIdleTicks = 240;
constexpr u32 kDirectVideoMode3D = 6;
// 0xFF opens a three-character code: the mark, a letter such as 'c' for colour or 'm' for a
// monster indicator, and an argument.
constexpr char16_t kCode = 0xFF, kLineFeed = 10;

struct Language {
  const char* folder;
  // True when glyph records are found by character code through a binary search, false when the
  // character itself is the record index.
  bool search;
  u32 lineStep, blockFactor, hoverFactor;  // tenths of the font height
};

Language LanguageFor(int id) {
  switch (id) {
    case 6: return {"JPN\\", true, 14, 15, 5};
    case 7: return {"KOR\\", true, 16, 17, 5};
    case 8:
    case 9: return {"CHI\\", true, 14, 14, 2};
    case 10: return {"LATIN2\\", true, 13, 13, 3};
    case 11: return {"CYR\\", true, 16, 17, 3};
    case 12: return {"LATIN\\", false, 16, 17, 3};
    case 13: return {"Latin\\", true, 16, 17, 3};
    default: return {"Latin\\", false, 16, 16, 3};
  }
}

// The two halves live apart: the idle sweep in VqWinSetFont frees the cel but keeps the table, so
// LoadFont may find an old table still in place.
struct FontSlot {
  CelFile* cel;
  u8* table;  // the whole ".tbl" file, or null when missing or refused
  u32 count;  // glyph records the file holds
  u32 lastUse;
};

FontSlot gFonts[FONT_COUNT] = {};
FontId gCurrent = 1;
u32 gLastSweep = 0;
int gLanguageId = 0;
Language gLanguage = LanguageFor(0);
// The lookup mode Glyph uses now. It starts as gLanguage.search, but under language 12
// VqWinSetFont switches it with the font.
bool gSearch = false;
CelFile* gMonsterCel = nullptr;

// An empty text means there is no hover text. The fill is in 128ths of the box width.
struct Hover {
  char16_t text[HOVER_TEXT_MAX + 1];
  i32 x, y;
  u32 color, centre, fill;
} gHover = {};
// Palette index of the fill bar, looked up at the first draw that needs it; 0 means not looked up
// yet.
u8 gHoverRed = 0;

u32 Ticks() { return PlatGetTickCount() >> 10; }

const FontSlot& Current() { return gFonts[gCurrent]; }

// Language 12 mixes two sets: its chat font comes from the KOR folder and the other fonts from its
// own.
const char* FolderFor(FontId id) { return gLanguageId == 12 && id == kChatFont ? "KOR\\" : gLanguage.folder; }

// The longest result is 16 + 7 + 19 + 4 = 46 characters, well inside kPathSize. Font 1 in the
// default language gives "DATA\LOCAL\Font\Latin\Font16.tbl".
void Path(char* out, FontId id, const char* suffix) {
  static const char kBase[] = "DATA\\LOCAL\\Font\\";
  static_assert(sizeof(kBase) - 1 <= 58, "the font folder leaves room for the names");
  std::snprintf(out, kPathSize, "%s%s%s%s", kBase, FolderFor(id), kFontNames[id], suffix);
}

// Overwrites the cel pointer without freeing it, so call it only while the slot's cel is null, as
// both callers do. A missing or refused table leaves the font with zero height and zero advances
// rather than stopping the program.
void LoadFont(FontId id) {
  FontSlot& f = gFonts[id];
  char path[kPathSize];
  Path(path, id, "");
  f.cel = VqWinLoadCelFile(path, 0);
  if (f.table) MEM_FREE(f.table);
  f.table = nullptr;
  f.count = 0;
  Path(path, id, ".tbl");
  u32 size = 0;
  u8* table = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), path, &size));
  if (!table) return;
  // The count is read only once the size shows that the header is there. The check below then
  // proves that each counted record lies inside the file, which Glyph relies on when it indexes
  // without looking at the size again.
  const u32 count = size >= FONT_TABLE_HEADER_SIZE ? KLoad16(table + 8) : 0;
  if (size < FONT_TABLE_HEADER_SIZE || size < FONT_TABLE_HEADER_SIZE + FONT_GLYPH_RECORD_SIZE * count) {
    LogPrintf("Font %s: %u bytes cannot hold the header and %u glyph records", path, size, count);
    MEM_FREE(table);
    return;
  }
  f.table = table;
  f.count = count;
}

// The glyph record of a code in the current font, or null when it has none.
const u8* Glyph(char16_t c) {
  const FontSlot& f = Current();
  if (!f.table || f.count == 0) return nullptr;
  const u8* records = f.table + FONT_TABLE_HEADER_SIZE;
  u32 index = 0;
  if (!gSearch) {
    // Without the search, codes above 255 have no record of their own and share record 0.
    index = c <= 255 ? c : 0;
  } else {
    // The record used when the search finds no match; in a table of 31 records or fewer the range
    // check below turns it into 0.
    index = 31;
    u32 lo = 0, hi = f.count;
    // Needs the records sorted by ascending code, held in their first two bytes. The range lo..hi
    // excludes hi and halves with each probe, so a 16-bit record count runs out long before the
    // probe limit.
    for (u32 probes = 0; lo < hi && probes < 1001; ++probes) {
      u32 mid = (lo + hi) / 2;
      u32 code = KLoad16(records + FONT_GLYPH_RECORD_SIZE * mid);
      if (code == c) {
        index = mid;
        break;
      }
      if (code < c) lo = mid + 1;
      else hi = mid;
    }
  }
  if (index >= f.count) index = 0;
  return records + FONT_GLYPH_RECORD_SIZE * index;
}

// Byte 3 of a glyph record is how far the pen moves. Without a table it is 0, so text measures as
// zero wide instead of failing.
i32 Advance(char16_t c) {
  const u8* g = Glyph(c);
  return g ? g[3] : 0;
}

i32 Height() { return Current().table ? Current().table[10] : 0; }

// Multiplies before dividing, and drops the fraction: a height of 13 at 16 tenths is 208 / 10 =
// 20.
i32 Step(u32 tenths) { return Height() * static_cast<i32>(tenths) / 10; }

// Width of one line (up to a line feed or the end) where every 0xFF starts a
// three-character code that counts 0, but a monster indicator counts as 'm'.
i32 LineWidth(const char16_t* s, const char16_t** next) {
  i32 w = 0;
  while (*s && *s != kLineFeed) {
    if (*s == kCode) {
      if (s[1] == u'm' || s[1] == u'M') w += Advance(u'm');
      // Stops at the terminator, so a code cut short by the end of the text is not stepped over
      // into memory beyond it.
      for (int k = 0; k < 3 && *s; ++k) ++s;
      continue;
    }
    w += Advance(*s++);
  }
  // A line feed at the very end still yields a next line, an empty one; null comes back only when
  // the terminator ended this line.
  if (next) *next = *s ? s + 1 : nullptr;
  return w;
}

// Bytes 8 and 9 of the record hold the cel frame. A missing cel or a frame past its end draws
// nothing, while the caller still advances the pen.
void DrawGlyph(CelFile* cel, const u8* glyph, i32 x, i32 y, u32 blend, u32 color) {
  if (!cel || !glyph) return;
  u32 frame = KLoad16(glyph + 8);
  if (frame >= VqCMPCelFileGetFramesPerDir(cel)) return;
  CelContext context{};
  context.hCel = cel;
  context.nFrame = frame;
  DrawImageRecolored(&context, x, y, VqGfxLightOfLevel(255), blend, color);
}

// The colour a colour code's digit names; digits past the last colour give 0.
u32 CodeColour(char16_t digit) {
  // The digits run on past '9' in character order: ':' is 10, ';' is 11 and '<' is 12, the last
  // one accepted; '=' would be 13 and gives 0.
  const i32 c = static_cast<i32>(digit) - '0';
  return c < 0 || c >= 13 ? 0 : static_cast<u32>(c);
}

VqWinTextRecorder gRecorder = nullptr;

// The y is that of the text's first line, and each line feed moves up the screen, so the first
// line ends up lowest. With a height of 10 and a lineStep of 16, the second line is drawn at y -
// 16.
void DrawLines(const char16_t* text, i32 x, i32 y, u32 color, u32 centre, u32 blend, u32 lineStep) {
  if (!text) return;
  // The 8 extra pixels leave 4 on each side of the widest line. If that line is 100 wide, the
  // block is 108: it starts at x + 4, and a line of 60 starts at x + 24.
  const i32 block = centre ? VqWinGetTextBlockWidth(text) + 8 : 0;
  auto start = [&](const char16_t* line) { return centre ? x + ((block - VqWinGetFirstLineWidth(line)) >> 1) : x; };
  i32 pen = start(text);
  CelFile* cel = Current().cel;
  // A recorder sees each line, or colour run of a line, where it starts.
  std::u16string run;
  i32 runX = pen, runY = y;
  u32 runColour = color;
  auto flush = [&] {
    if (gRecorder && !run.empty()) gRecorder(run.c_str(), runX, runY, runColour);
    run.clear();
  };
  for (const char16_t* s = text; *s;) {
    if (s[0] == kCode && s[1] == u'c') {
      if (!s[2]) break;
      // The run has to go out before the colour changes, and in the line feed case before the pen
      // moves, so that the recorder gets it as one piece with a single colour and origin.
      flush();
      color = CodeColour(s[2]);
      s += 3;
      continue;
    }
    if (*s == kLineFeed) {
      flush();
      ++s;
      pen = start(s);
      y -= Step(lineStep);
      continue;
    }
    if (gRecorder) {
      if (run.empty()) {
        runX = pen;
        runY = y;
        runColour = color;
      }
      run += *s;
    }
    // Recording goes by characters, not by glyphs drawn, so the recorder sees text even when the
    // font's cel or table is missing.
    const u8* g = Glyph(*s++);
    DrawGlyph(cel, g, pen, y, blend, color);
    pen += g ? g[3] : 0;
  }
  flush();
}

}  // namespace

void VqWinSetTextRecorder(VqWinTextRecorder recorder) { gRecorder = recorder; }

// The language comes first because LoadFont builds its path from it. Font 1 must be loaded here:
// gCurrent already names it, and VqWinSetFont(1) would return early without loading. The other
// fonts load when first selected. Cels already in memory are kept, so a repeated call does not
// load them twice.
void VqWinInitFonts() {
  gLanguageId = StringTableGetLanguage();
  gLanguage = LanguageFor(gLanguageId);
  gSearch = gLanguage.search;
  if (!gFonts[1].cel) LoadFont(1);
  if (!gMonsterCel) gMonsterCel = VqWinLoadCelFile("DATA\\GLOBAL\\UI\\Font\\MonsterIndicators", 0);
  gCurrent = 1;
  gHover = {};
}

void VqWinFreeFonts() {
  for (FontSlot& f : gFonts) {
    VqWinFreeCelFile(f.cel);
    if (f.table) MEM_FREE(f.table);
    // Clearing the whole slot leaves a null cel, which is what makes a later selection load the
    // font again.
    f = {};
  }
  VqWinFreeCelFile(gMonsterCel);
  gMonsterCel = nullptr;
  gLastSweep = 0;
  gCurrent = 1;
}

// Returns the font that was current, so a caller can switch for a while and put it back. An id out
// of range halts the program.
FontId VqWinSetFont(FontId id) {
  if (id >= FONT_COUNT) ERROR_HALT(__LINE__);
  const u32 ticks = Ticks();
  if (id == gCurrent) {
    gFonts[id].lastUse = ticks;
    return id;
  }
  const FontId previous = gCurrent;
  gCurrent = id;
  if (!gFonts[id].cel) {
    LoadFont(id);
    gFonts[id].lastUse = ticks;
  }
  // At most one sweep runs per 600 ticks, and only on a change of font. It frees cels last stamped
  // more than 240 ticks ago, sparing the font just selected. Tables stay.
  if (ticks - gLastSweep > kSweepTicks) {
    gLastSweep = ticks;
    for (FontId i = 0; i < FONT_COUNT; ++i)
      if (i != id && gFonts[i].cel && ticks - gFonts[i].lastUse > kIdleTicks) {
        VqWinFreeCelFile(gFonts[i].cel);
        gFonts[i].cel = nullptr;
      }
  }
  // In language 12 only the chat font is looked up by code; the others are indexed directly. This
  // must follow each change of font, or Glyph would read the table in the wrong way.
  if (gLanguageId == 12) gSearch = id == kChatFont;
  return previous;
}

FontId VqWinGetFont() { return gCurrent; }

// Tells of the cel alone; a loaded font may still lack its table and measure as zero.
bool VqWinFontIsLoaded(FontId id) { return id < FONT_COUNT && gFonts[id].cel; }

u32 VqWinGetFontHeight() { return static_cast<u32>(Height()); }

// Adds up raw characters: the parts of a colour code count at their glyph widths, and lines are
// summed rather than compared. Null text gives 0.
i32 VqWinGetTextWidthN(const char16_t* text, u32 n) {
  i32 w = 0;
  for (u32 i = 0; text && i < n && text[i]; ++i)
    if (text[i] != kLineFeed) w += Advance(text[i]);
  return w;
}

i32 VqWinGetTextWidth(const char16_t* text) { return VqWinGetTextWidthN(text, 0xFFFFFFFFu); }

i32 VqWinMeasureTextForWrap(const char16_t* text, u32 n) {
  i32 w = 0;
  for (u32 i = 0; text && i < n && text[i]; ++i) {
    if (text[i] == kLineFeed) continue;
    // A colour code counts nothing only when the text goes on past it.
    if (text[i] == kCode && text[i + 1] == u'c' && text[i + 2] >= u'0' && text[i + 2] <= u'6' && i + 4 < n) {
      // Two steps here and one from the loop pass the three characters.
      i += 2;
      continue;
    }
    w += Advance(text[i]);
  }
  return w;
}

i32 VqWinGetTextBlockWidth(const char16_t* text) {
  i32 widest = 0;
  for (const char16_t* s = text; s;) {
    // LineWidth moves s to the next line, or sets it to null after the last, which ends the loop.
    i32 w = LineWidth(s, &s);
    if (w > widest) widest = w;
  }
  return widest;
}

i32 VqWinGetFirstLineWidth(const char16_t* text) { return text ? LineWidth(text, nullptr) : 0; }

i32 VqWinGetTextBlockHeight(const char16_t* text) {
  i32 lines = 1;
  for (const char16_t* s = text; s && *s; ++s)
    if (*s == kLineFeed) ++lines;
  // Divides once for the whole block, so fractions are not lost line by line. Two lines at height
  // 10 and factor 16 give 32. Null or empty text counts as one line.
  return Height() * static_cast<i32>(gLanguage.blockFactor) * lines / 10;
}

void VqWinGetTextSize(const char16_t* text, i32* width, i32* height) {
  if (width) *width = VqWinGetTextBlockWidth(text);
  if (height) *height = VqWinGetTextBlockHeight(text);
}

bool VqWinIsTypeableChar(char16_t c) {
  static const u32 kTypeable[FONT_DWORDS_MAX] = {0,          0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu,
                                                 0x00060000, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu};
  if (c > 255) return false;
  // One bit per character: the upper bits pick the word and the lower five the bit. 'A' is 65, so
  // word 2, bit 1, which is set.
  return (kTypeable[c >> 5] >> (c & 31)) & 1;
}

void VqWinDrawText(const char16_t* text, i32 x, i32 y, u32 color, u32 centre) {
  DrawLines(text, x, y, color, centre, 5, gLanguage.lineStep);
}

// Steps lines by 16 tenths in each language, unlike VqWinDrawText, which takes the language's own
// step.
void VqWinDrawTextBlend(const char16_t* text, i32 x, i32 y, u32 color, u32 centre, u32 blend) {
  DrawLines(text, x, y, color, centre, blend, 16);
}

// The offset shifts the first line only; a line feed returns the pen to x. Glyphs are kept or
// dropped whole, not clipped: those not yet past x just advance the pen, and the first one beyond
// x + width ends the call, later lines included.
void VqWinDrawTextScrolled(const char16_t* text, i32 x, i32 y, u32 color, i32 offset, i32 width) {
  if (!text) return;
  i32 pen = x + offset;
  CelFile* cel = Current().cel;
  for (const char16_t* s = text; *s;) {
    if (s[0] == kCode && s[1] == u'c') {
      if (!s[2]) return;
      color = CodeColour(s[2]);
      s += 3;
      continue;
    }
    if (*s == kLineFeed) {
      ++s;
      pen = x;
      y -= Step(16);
      continue;
    }
    if (pen > x + width) return;
    const u8* g = Glyph(*s++);
    if (pen > x) DrawGlyph(cel, g, pen, y, 5, color);
    pen += g ? g[3] : 0;
  }
}

void VqWinDrawTextRows(const char16_t* text, i32 x, i32 y, i32 firstRow, i32 rowCount) {
  if (!text || firstRow < 0) return;
  CelFile* cel = Current().cel;
  // In this mode the font's glyphs are not drawn, but the pen still moves and monster indicators
  // still appear.
  const bool drawn = VqGfxGetVideoMode() != kDirectVideoMode3D;
  i32 pen = x;
  for (const char16_t* s = text; *s;) {
    if (s[0] == kCode && (s[1] == u'c' || s[1] == u'm')) {
      if (!s[2]) return;
      if (s[1] == u'm') {
        // The code's third character is looked up in the current font, and its record's frame
        // number picks the frame of the indicator cel.
        const u8* g = Glyph(s[2]);
        if (gMonsterCel && g && KLoad16(g + 8) < VqCMPCelFileGetFramesPerDir(gMonsterCel)) {
          CelContext context{};
          context.hCel = gMonsterCel;
          context.nFrame = KLoad16(g + 8);
          DrawImage(&context, pen, y, VqGfxLightOfLevel(255), 5, nullptr);
        }
        // Moves one line down the screen, the opposite way to a line feed, and leaves the pen's x
        // alone.
        y += Step(16);
      }
      s += 3;
      continue;
    }
    if (*s == kLineFeed) {
      ++s;
      pen = x;
      y -= Step(16);
      continue;
    }
    const u8* g = Glyph(*s++);
    if (drawn && cel && g && KLoad16(g + 8) < VqCMPCelFileGetFramesPerDir(cel)) {
      CelContext context{};
      context.hCel = cel;
      context.nFrame = KLoad16(g + 8);
      const i32 height = static_cast<i32>(VqCMPCelGetHeight(VqCMPCelGetFrame(&context)));
      // A row range that would run past this glyph's height is replaced by the whole glyph: for a
      // height of 12, rows 4 to 14 become 0 to 12.
      if (firstRow + rowCount <= height) DrawImageRows(&context, pen, y, firstRow, rowCount, 5);
      else DrawImageRows(&context, pen, y, 0, height, 5);
    }
    pen += g ? g[3] : 0;
  }
}

namespace {

// The 640 by 480 set first stands wherever GetScreenSize writes nothing.
void ScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  GetScreenSize(w, h);
}

}  // namespace

void VqWinDrawFramedText(const char16_t* text, i32 x, i32 y, u8 boxColor, u32 boxBlend, u32 textColor) {
  i32 sw, sh;
  ScreenSize(&sw, &sh);
  // The 8 matches the centring margin in DrawLines, so centred text fills the box exactly.
  const i32 w = VqWinGetTextBlockWidth(text) + 8, h = VqWinGetTextBlockHeight(text);
  i32 left = x <= 0 ? 0 : x;
  if (left >= sw - w) left = sw - w;
  i32 bottom = y + 2 > h ? y + 2 : h;
  // Keeps the lowest 31 rows of the screen free: on a height of 480 a y of 470 ends at 449. It
  // runs after the top clamp, so for a box too tall for both, this limit wins.
  if (bottom >= sh - 31) bottom = sh - 31;
  DrawFilledRect(left, bottom - h, left + w, bottom, boxColor, boxBlend);
  VqWinDrawText(text, left, bottom - Step(3), textColor, 1);
}

void VqWinDrawFramedTextTight(const char16_t* text, i32 x, i32 y, u8 boxColor, u32 boxBlend, u32 textColor) {
  i32 sw, sh;
  ScreenSize(&sw, &sh);
  // The box is one font height tall, however many lines the text has.
  const i32 w = VqWinGetTextBlockWidth(text), h = Height();
  i32 left = x + w > sw ? sw - w : x;
  i32 bottom = y + 2 > sh - 31 ? sh - 31 : y + 2;
  if (bottom - h < 0) bottom *= 2;
  DrawFilledRect(left, bottom - h, left + w, bottom, boxColor, boxBlend);
  // Centred in exactly the box: the centring margin of 8 is taken back.
  DrawLines(text, left - 4, bottom - 2, textColor, 1, 5, gLanguage.lineStep);
}

void VqWinDrawFramedTextBox(const char16_t* text, i32 x, i32 y, i32 boxWidth, u8 boxColor, u32 boxBlend,
                            u32 textColor) {
  i32 sw, sh;
  ScreenSize(&sw, &sh);
  const i32 bh = VqWinGetTextBlockHeight(text), h = Height();
  i32 left = x + boxWidth > sw ? sw - boxWidth : x;
  i32 bottom = y + 2 > sh - 31 ? sh - 31 : y + 2;
  if (bottom - bh < 0) bottom *= 2;
  // The box starts 4 left of the text, and its top is lowered by 0.4 of the font height. One line
  // at height 10 and factor 16 is 16 tall, so the top lies 12 above the bottom.
  DrawFilledRect(left - 4, bottom - bh + 4 * h / 10, left - 4 + boxWidth, bottom, boxColor, boxBlend);
  VqWinDrawText(text, left, bottom - 2, textColor, 0);
}

// Draws all frames of the first direction side by side as one picture. Alignment 1 centres it on
// x, 2 ends it at x, and other values start it there.
void VqWinDrawCelStrip(CelFile* cel, i32 x, i32 y, u32 alignment, u32 blend, i32 color) {
  if (!cel) return;
  const u32 n = VqCMPCelFileGetFramesPerDir(cel);
  CelContext context{};
  context.hCel = cel;
  if (alignment == 1 || alignment == 2) {
    i32 total = 0;
    for (u32 k = 0; k < n; ++k) {
      context.nFrame = k;
      total += static_cast<i32>(VqCMPCelGetWidth(VqCMPCelGetFrame(&context)));
    }
    // The total uses the frames' real widths while drawing steps by 256, so they agree when each
    // frame but the last is 256 wide. Frames of 256 and 100, right-aligned, start at x - 356 and x
    // - 100 and end at x.
    x = alignment == 1 ? x - 1 - total / 2 : x - total;
  }
  for (u32 k = 0; k < n; ++k) {
    context.nFrame = k;
    if (color == -1) DrawImage(&context, x + 256 * static_cast<i32>(k), y, VqGfxLightOfLevel(255), blend, nullptr);
    else DrawImageRecolored(&context, x + 256 * static_cast<i32>(k), y, VqGfxLightOfLevel(255), blend, static_cast<u32>(color));
  }
}

// Copies the text, so the caller's string need not outlive the call. Null text, or text longer
// than HOVER_TEXT_MAX, clears the hover text instead of being cut short.
void VqWinSetHoverTextFill(const char16_t* text, i32 x, i32 y, u32 color, u32 centre, u32 fill) {
  u32 n = 0;
  while (text && n <= HOVER_TEXT_MAX && text[n]) ++n;
  if (text && n <= HOVER_TEXT_MAX) {
    std::memcpy(gHover.text, text, n * sizeof(char16_t));
    gHover.text[n] = 0;
  } else {
    gHover.text[0] = 0;
  }
  gHover.x = x;
  gHover.y = y;
  gHover.color = color;
  gHover.centre = centre;
  gHover.fill = fill;
}

void VqWinSetHoverText(const char16_t* text, i32 x, i32 y, u32 color, u32 centre) {
  VqWinSetHoverTextFill(text, x, y, color, centre, 0);
}

const char16_t* VqWinGetHoverText(i32* x, i32* y, u32* color, u32* centre) {
  if (x) *x = gHover.x;
  if (y) *y = gHover.y;
  if (color) *color = gHover.color;
  if (centre) *centre = gHover.centre;
  // Points into the shared hover record: never null, empty when there is no text, and changed by
  // the next set.
  return gHover.text;
}

u32 VqWinGetHoverFill() { return gHover.text[0] ? gHover.fill : 0; }

namespace {

// Where the hover text's box lies this frame, with the font it fits in set.
void HoverLayout(i32* left, i32* bottom, i32* w, i32* h) {
  // May leave a smaller font selected, because the sizes returned hold only for that font. Callers
  // save the current font first and restore it when done.
  const char16_t* text = gHover.text;
  i32 sw, sh;
  ScreenSize(&sw, &sh);
  *w = VqWinGetTextBlockWidth(text) + 8;
  *h = VqWinGetTextBlockHeight(text);
  // Steps from font 1 to 0 and then to 6 until the block fits, measuring again each time. With
  // font 6 or a font outside this chain, it stays too tall and goes on to the clamps.
  while (*h > sh - 10) {
    if (gCurrent == 1) VqWinSetFont(0);
    else if (gCurrent == 0) VqWinSetFont(6);
    else break;
    *w = VqWinGetTextBlockWidth(text) + 8;
    *h = VqWinGetTextBlockHeight(text);
  }
  *left = gHover.centre == 1 ? gHover.x - (*w >> 1) : gHover.x;
  *bottom = gHover.y + 2;
  if (*left <= 0) *left = 0;
  if (*left >= sw - *w) *left = sw - *w;
  if (*bottom < *h - 5) *bottom = *h - 5;
  if (*bottom >= sh - 5) *bottom = sh - 5;
}

}  // namespace

// Uses the same layout as VqWinDrawHoverText, so the box reported is the one drawn. False means no
// hover text, with the outputs untouched.
bool VqWinGetHoverTextBox(i32* left, i32* top, i32* right, i32* bottom) {
  if (!gHover.text[0]) return false;
  const FontId before = gCurrent;
  i32 l, b, w, h;
  HoverLayout(&l, &b, &w, &h);
  VqWinSetFont(before);
  if (left) *left = l;
  if (top) *top = b - h;
  if (right) *right = l + w;
  if (bottom) *bottom = b;
  return true;
}

void VqWinDrawHoverText() {
  if (!gHover.text[0]) return;
  const FontId before = gCurrent;
  i32 left, bottom, w, h;
  HoverLayout(&left, &bottom, &w, &h);
  if (gHover.fill == 0) {
    DrawFilledRect(left, bottom - h, left + w, bottom, 0, 2);
  } else {
    // A fill of 64 on a box 100 wide colours 64 * 100 / 128 = 50 pixels from the left; 128 covers
    // it all, leaving no rest to draw.
    const i32 a = static_cast<i32>(gHover.fill) * w >> 7;
    if (!gHoverRed) gHoverRed = VqWinGetNearestPaletteIndex(0x50, 0, 0);
    DrawFilledRect(left, bottom - h, left + a, bottom, gHoverRed, 1);
    if (w - a != 0) DrawFilledRect(left + a, bottom - h, left + w, bottom, 0, 2);
  }
  // Drawn before the font is restored, since the box was measured in the font HoverLayout chose.
  VqWinDrawText(gHover.text, left, bottom - Step(gLanguage.hoverFactor), gHover.color, 1);
  VqWinSetFont(before);
}

namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

// Makes two allocations, the node and its text, both released by VqWinFreeTextLines. A length of 0
// gives an empty string.
TextLine* MakeLine(const char16_t* from, u32 length) {
  TextLine* line = static_cast<TextLine*>(MEM_ALLOC(sizeof(TextLine)));
  line->text = static_cast<char16_t*>(MEM_ALLOC(2 * length + 2));
  std::memcpy(line->text, from, 2 * length);
  line->text[length] = 0;
  line->next = nullptr;
  return line;
}

}  // namespace

// The caller owns the list and frees it with VqWinFreeTextLines. Null text gives a null list and a
// count of 0, while empty text gives one empty line if the width is not negative.
TextLine* VqWinWrapText(const char16_t* text, u32* count, i32 width) {
  if (count) *count = 0;
  if (!text) return nullptr;
  u32 n = 0;
  while (text[n]) ++n;
  // Text that fits as a whole stays one line, and any line feeds in it are kept and measured as
  // nothing.
  if (VqWinMeasureTextForWrap(text, n) <= width) {
    if (count) *count = 1;
    return MakeLine(text, n);
  }
  TextLine* first = nullptr;
  TextLine** tail = &first;
  auto fits = [&](u32 s, u32 e) { return VqWinMeasureTextForWrap(text + s, e - s + 1) <= width; };
  // Nothing is left once the start reaches the terminator.
  for (u32 s = 0; s < n;) {
    u32 e = n;
    while (e > s && !fits(s, e)) --e;
    // Remembers the longest fit before searching back for a break place. With letters 10 wide,
    // width 20 and no break in "abcd", the search falls back to s and this restores 1, giving "ab"
    // and then "cd".
    const u32 fit = e;
    if (e > s && e != n)
      while (e > s && !Unicode::isLineBreak(text + s, e - s + 1)) --e;
    if (e == s) e = fit;  // no break place: a hard cut (one character at least)
    // Characters s..e, the terminator not among them.
    const u32 end = e < n ? e : n - 1;
    u32 from = s, length = end + 1 - s;
    // Drops one leading space, usually the one left from the break before. A line made of that
    // space alone becomes empty.
    if (IsSpace(text[from])) {
      ++from;
      --length;
    }
    *tail = MakeLine(text + from, length);
    tail = &(*tail)->next;
    if (count) ++*count;
    // Goes on after the last character taken, so even a character wider than the limit is used up
    // and the loop ends.
    s = e + 1;
  }
  return first;
}

void VqWinFreeTextLines(TextLine* first) {
  while (first) {
    // Read before the node is freed, as it cannot be read afterwards. A null list is simply empty.
    TextLine* next = first->next;
    MEM_FREE(first->text);
    MEM_FREE(first);
    first = next;
  }
}
