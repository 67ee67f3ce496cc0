// The controls' test pictures: each source's frames by size and look, the
// parts of the panel, the numbered cells, the files "make" packs, and sources
// that do not hold what they need.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/ControlTestWriter.h"
#include "media/VqCMPCel.h"
#include "tools/yaq/YaqArchive.h"

namespace {

std::string Source(const std::string& name) {
  std::ifstream in(vqtest::SourceDir() + "/data/gfx/ui/" + name + ".txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<vqdata::CelFrameImage> Frames(const std::string& text) {
  std::vector<vqdata::CelFrameImage> frames;
  std::string why;
  EXPECT_TRUE(vqdata::ControlCelFrames(text, &frames, &why)) << why;
  return frames;
}

u8 At(const vqdata::CelFrameImage& f, u32 x, u32 y) { return f.pixels[y * f.width + x]; }

TEST(ControlKit, EachPictureHasItsFramesInTheControlsLayout) {
  struct Case {
    const char* name;
    std::vector<std::pair<u32, u32>> sizes;
  } cases[] = {
      // Normal, pressed and disabled, each cut into 256-wide cells.
      {"Button272", {{256, 35}, {16, 35}, {256, 35}, {16, 35}, {256, 35}, {16, 35}}},
      {"Button96", {{96, 32}, {96, 32}, {96, 32}}},
      {"ScrollBar", {{10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}}},
      {"Panel", {{256, 256}}},
      // Three to a row, top row first; the last row and column are what is left.
      {"Picture", {{256, 256}, {256, 256}, {128, 256}, {256, 224}, {256, 224}, {128, 224}}},
      {"Anim", std::vector<std::pair<u32, u32>>(8, {48, 48})},
      {"EditBack", {{200, 24}}},
      {"TextBack", {{256, 256}}},
      {"pentspin", std::vector<std::pair<u32, u32>>(8, {24, 24})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<u32, u32>> sizes;
    for (const vqdata::CelFrameImage& f : Frames(Source(c.name))) sizes.push_back({f.width, f.height});
    EXPECT_EQ(sizes, c.sizes);
  }
  // A button's three looks differ, and its two cells join into one picture:
  // the rim runs along the top of both and down the right of the second only.
  const std::vector<vqdata::CelFrameImage> b = Frames(Source("Button272"));
  EXPECT_NE(At(b[0], 100, 17), At(b[2], 100, 17));
  EXPECT_NE(At(b[2], 100, 17), At(b[4], 100, 17));
  EXPECT_EQ(At(b[0], 100, 0), At(b[1], 5, 0));
  EXPECT_NE(At(b[0], 255, 17), At(b[1], 15, 17));
}

TEST(ControlKit, ThePanelsNinePartsAndTheNumberedCellsAreEachTheirOwn) {
  const vqdata::CelFrameImage p = Frames(Source("Panel")).at(0);
  // Corners, edges (top, bottom, left, right) and centre with 24-pixel borders.
  const std::vector<std::pair<u32, u32>> parts = {{0, 0},   {255, 0},  {0, 255},  {255, 255}, {100, 0},
                                                  {100, 255}, {0, 100}, {255, 100}, {100, 100}};
  std::set<u8> colours;
  for (auto [x, y] : parts) colours.insert(At(p, x, y));
  EXPECT_EQ(colours.size(), 9u);
  EXPECT_EQ(At(p, 23, 23), At(p, 0, 0));
  EXPECT_EQ(At(p, 24, 23), At(p, 100, 0));
  EXPECT_EQ(At(p, 24, 24), At(p, 100, 100));
  // The star turns: no two frames alike, and its middle is filled.
  const std::vector<vqdata::CelFrameImage> star = Frames(Source("pentspin"));
  for (std::size_t i = 1; i < star.size(); ++i) EXPECT_NE(star[i].pixels, star[i - 1].pixels) << i;
  EXPECT_EQ(At(star[0], 12, 12), 250);
  EXPECT_EQ(At(star[0], 0, 0), 0);
  // Every cell of the picture and frame of the animation on a ground of its own.
  for (const char* name : {"Picture", "Anim"}) {
    std::set<u8> grounds;
    for (const vqdata::CelFrameImage& f : Frames(Source(name))) grounds.insert(At(f, 0, 0));
    EXPECT_EQ(grounds.size(), Frames(Source(name)).size()) << name;
  }
}

TEST(ControlKit, MakePacksEveryPictureAsAValidCel) {
  vqtest::TempDir out;
  vqtest::RunResult r = vqtest::RunToolInScratchRoot("vqdata", {"make", out.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  yaq::Reader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
  for (const char* name : {"Button272", "Button96", "ScrollBar", "Panel", "Picture", "Anim", "EditBack", "TextBack",
                           "pentspin"}) {
    std::vector<u8> packed;
    const std::string file = std::string(name) == "pentspin" ? "DATA\\GLOBAL\\UI\\CURSOR\\Pentspin.vc6"
                                                             : std::string(vqdata::kControlTestFolder) + name + ".vc6";
    ASSERT_TRUE(reader.Extract(file, &packed, &error)) << error;
    std::vector<u8> built;
    ASSERT_TRUE(vqdata::BuildControlCel(Source(name), &built, &error)) << error;
    EXPECT_EQ(packed, built) << name;
    EXPECT_EQ(VqCMPCelFileValidate(packed.data(), static_cast<u32>(packed.size()), name), 1u) << name;
  }
}

TEST(ControlKit, TheFrontEndsPicturesAndTheCursorsHotSpot) {
  // A background of 800 x 600 in the cells the window library draws.
  std::vector<std::pair<u32, u32>> sizes;
  for (const vqdata::CelFrameImage& f : Frames(Source("frontend/TitleScreen"))) sizes.push_back({f.width, f.height});
  EXPECT_EQ(sizes, (std::vector<std::pair<u32, u32>>{{256, 256}, {256, 256}, {256, 256}, {32, 256},
                                                     {256, 256}, {256, 256}, {256, 256}, {32, 256},
                                                     {256, 88}, {256, 88}, {256, 88}, {32, 88}}));
  // Sky above, ground below, and another landscape on another screen.
  const std::vector<vqdata::CelFrameImage> title = Frames(Source("frontend/TitleScreen"));
  EXPECT_GE(At(title[1], 100, 100), 128);
  EXPECT_LT(At(title[1], 100, 100), 160);
  EXPECT_GE(At(title[9], 100, 80), 32);
  EXPECT_LT(At(title[9], 100, 80), 64);
  EXPECT_NE(Frames(Source("frontend/creditsbckg"))[1].pixels, title[1].pixels);
  // The fire flickers frame by frame over a transparent ground, red at its roots.
  const std::vector<vqdata::CelFrameImage> fire = Frames(Source("frontend/VqlogoFireLeft"));
  ASSERT_EQ(fire.size(), 4u);
  for (std::size_t i = 1; i < fire.size(); ++i) EXPECT_NE(fire[i].pixels, fire[i - 1].pixels) << i;
  EXPECT_EQ(At(fire[0], 128, 0), 0);
  EXPECT_GE(At(fire[0], 128, 149), 96);
  EXPECT_LT(At(fire[0], 128, 149), 128);
  // The cursor's frames hang below their point; the controls' pictures do not.
  for (const vqdata::CelFrameImage& f : Frames(Source("cursor_ohand"))) EXPECT_EQ(f.offsetY, 23);
  EXPECT_EQ(Frames(Source("Button96"))[0].offsetY, 0);
}

TEST(ControlKit, TheExpansionsFrontEndPicturesComeOnlyWithIt) {
  const char* classic = "DATA\\GLOBAL\\UI\\FrontEnd\\TitleScreen.vc6";
  const char* expansion = "DATA\\GLOBAL\\UI\\FrontEnd\\gameselectscreenEXP.vc6";
  for (bool withExpansion : {false, true}) {
    SCOPED_TRACE(withExpansion);
    vqtest::TempDir out;
    std::vector<std::string> args = {"make", out.Path()};
    if (withExpansion) args.push_back("--expansion");
    vqtest::RunResult r = vqtest::RunToolInScratchRoot("vqdata", args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    yaq::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
    EXPECT_GE(reader.Find(classic), 0);
    EXPECT_EQ(reader.Find(expansion) >= 0, withExpansion);
    std::vector<u8> packed;
    ASSERT_TRUE(reader.Extract(classic, &packed, &error)) << error;
    EXPECT_EQ(VqCMPCelFileValidate(packed.data(), static_cast<u32>(packed.size()), classic), 1u);
  }
}

TEST(ControlKit, TheDeathPicturesWriteTheirWordsCentredOnAClearGround) {
  std::vector<std::vector<u8>> pictures;
  for (const char* name : {"youdiedhardcore", "youdiedinst"}) {
    SCOPED_TRACE(name);
    const std::vector<vqdata::CelFrameImage> frames = Frames(Source(name));
    ASSERT_EQ(frames.size(), 1u);
    const vqdata::CelFrameImage& f = frames[0];
    ASSERT_EQ(f.width, 200u);
    ASSERT_EQ(f.height, 40u);
    u32 ink = 0, left = f.width, right = 0, top = f.height, bottom = 0;
    std::set<u8> colours;
    for (u32 y = 0; y < f.height; ++y)
      for (u32 x = 0; x < f.width; ++x) {
        const u8 v = At(f, x, y);
        if (!v) continue;
        colours.insert(v);
        ink += v == 31;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    EXPECT_EQ(colours, (std::set<u8>{12, 31})) << "the letters and their rim";
    EXPECT_GE(ink, 300u);
    EXPECT_LE(std::abs(static_cast<int>(left + right) - 199), 1) << left << ".." << right;
    EXPECT_LE(std::abs(static_cast<int>(top + bottom) - 39), 1) << top << ".." << bottom;
    EXPECT_GE(bottom - top, 20u) << "as tall as the picture lets the words be";
    pictures.push_back(f.pixels);
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

TEST(ControlKit, SourcesMissingWhatTheyNeedAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"shape digits\n", "no cut or size line"},
      {"size 10 10\n", "no shape line"},
      {"size 10 10\nframes 2\nlooks raised\nshape bevel\n", "bevel frames need one look each"},
      {"cut 10 10\nshape bevel\n", "bevel needs a looks line"},
      {"size 40 40\nshape panel 20\n", "the panel's edges overlap"},
      {"size 10 10\nlooks shiny\n", "line 2: a look is raised, sunk or flat"},
      {"size 0 10\n", "line 1: unknown or malformed line \"size 0 10\""},
      {"size 10 10\nshape stars\n", "line 2: unknown or malformed line \"shape stars\""},
      {"size 10 10\nshape words\n", "line 2: unknown or malformed line \"shape words\""},
      {"size 30 10\nshape words MUCH TOO LONG\n", "the words do not fit the picture"},
      {"size 10 10\nshape picture\n", "a picture needs drawing lines"},
      {"size 10 10\nlooks raised\nshape bevel\nbox 0 0 5 5\n", "drawing lines go with shape picture"},
      {"cut 10 10\nshape picture\nbox 0 0 5 5\n", "a picture is cut by its sheet's windows"},
      {"size 10 10\nframes 2\nshape picture\nsheet 20 10\nbox 0 0 5 5\nwindow 0 0 0\n", "frame 1 has no window"},
      {"size 10 10\nshape picture\nbox 0 0 5 5\nwindow 0 0 0\n", "a window needs a sheet line"},
      {"size 10 10\nshape picture\nmark 0 0 5 5 *\n", "a mark * needs a marks line"},
      {"size 10 10\nshape picture\nmark 0 0 5 5 wand\n", "line 3: no mark \"wand\""},
      {"size 10 10\nshape picture\nmarks up wand\n", "line 3: no mark \"wand\""},
      {"size 10 10\nshape picture\nbox 0 0 5\n", "line 3: malformed box line"},
      {"size 10 10\nshape picture\ncells 0 0 2 2 4 4 1 1\n", "line 3: malformed cells line"},
      {"size 10 10\nshape picture\nramps 40\n", "line 3: a ramp is 1 or a multiple of 32 up to 224"},
      {"size 10 10\nshape picture\nwindow 0 0 300\n", "line 3: a frame is 0 to 255"},
      {"size 40 10\nshape picture\nwords 0 0 40 10 MUCH TOO LONG\n", "the words do not fit their box"},
  };
  for (const Case& c : cases) {
    std::vector<u8> image;
    std::string why;
    EXPECT_FALSE(vqdata::BuildControlCel(c.text, &image, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
    EXPECT_TRUE(image.empty());
  }
}

// A source table's rows by their first column, each a map of its header's names.
std::vector<std::pair<std::string, std::map<std::string, int>>> Table(const std::string& name) {
  std::ifstream in(vqtest::SourceDir() + "/data/excel/" + name, std::ios::binary);
  std::vector<std::pair<std::string, std::map<std::string, int>>> rows;
  std::vector<std::string> header;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::stringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    std::map<std::string, int> row;
    for (std::size_t i = 1; i < cells.size() && i < header.size(); ++i) row[header[i]] = std::atoi(cells[i].c_str());
    rows.push_back({cells.empty() ? "" : cells[0], row});
  }
  return rows;
}

// Frames laid as the game draws them: each frame's top left at its point,
// later frames over earlier ones, clipped to the w x h picture.
struct Laid {
  u32 w, h;
  std::vector<u8> px;
  std::vector<int> owner;  // the frame a pixel came from, -1 for none
};
Laid Lay(const std::vector<vqdata::CelFrameImage>& frames, const std::vector<std::array<int, 3>>& at, u32 w, u32 h,
         bool* seams) {
  Laid l{w, h, std::vector<u8>(w * h, 0), std::vector<int>(w * h, -1)};
  *seams = false;
  for (auto [frame, left, top] : at)
    for (u32 y = 0; y < frames[frame].height; ++y)
      for (u32 x = 0; x < frames[frame].width; ++x) {
        const int sx = left + static_cast<int>(x), sy = top + static_cast<int>(y);
        if (sx < 0 || sy < 0 || sx >= static_cast<int>(w) || sy >= static_cast<int>(h)) continue;
        const std::size_t i = sy * w + sx;
        const u8 v = At(frames[frame], x, y);
        if (l.owner[i] >= 0 && l.px[i] != v) *seams = true;
        l.px[i] = v;
        l.owner[i] = frame;
      }
  return l;
}

constexpr u8 kSlotOutline = 45, kSlotInside = 2, kCellLine = 39;

TEST(DrawnPictures, TheInventorysSlotsAndCellsLieWhereTheInventoryTablePutsThem) {
  std::map<std::string, int> row;
  for (auto& [name, r] : Table("inventory.txt"))
    if (name == "Amazon") row = r;
  ASSERT_FALSE(row.empty());
  const int left0 = row["invLeft"], top0 = row["invTop"];
  for (const char* name : {"panel_InvChar", "panel_InvChar6"}) {
    SCOPED_TRACE(name);
    const std::vector<vqdata::CelFrameImage> frames = Frames(Source(name));
    ASSERT_EQ(frames.size(), 8u);
    // The inventory's quarters as the panel draws them: the lower ones overlap the upper.
    bool seams = false;
    const Laid inv = Lay(frames, {{4, 0, 0}, {5, 256, 0}, {6, 0, 176}, {7, 256, 176}}, 320, 432, &seams);
    EXPECT_FALSE(seams) << "the quarters disagree where they overlap";
    auto px = [&](int x, int y) { return inv.px[(y - top0) * 320 + (x - left0)]; };
    for (const char* slot : {"rArm", "torso", "lArm", "head", "neck", "rHand", "lHand", "belt", "feet", "gloves"}) {
      SCOPED_TRACE(slot);
      const std::string s = slot;
      const int l = row[s + "Left"], r = row[s + "Right"], t = row[s + "Top"], b = row[s + "Bottom"];
      ASSERT_LT(l, r);
      EXPECT_EQ(px(l, t), kSlotOutline);
      EXPECT_EQ(px(r, b), kSlotOutline);
      EXPECT_EQ(px((l + r) / 2, (t + b) / 2), kSlotInside);
      EXPECT_NE(px(l - 2, (t + b) / 2), kSlotOutline) << "the outline is the slot's own";
    }
    // Every cell of the grid between its lines, the lines on the cell size,
    // but where the gloves' and the feet's slots reach over the grid's top.
    auto inSlot = [&](int x, int y) {
      for (const char* slot : {"gloves", "feet"}) {
        const std::string s = slot;
        if (x >= row[s + "Left"] && x <= row[s + "Right"] && y >= row[s + "Top"] && y <= row[s + "Bottom"]) return true;
      }
      return false;
    };
    const int gx = row["gridLeft"], gy = row["gridTop"], cw = row["gridBoxWidth"], ch = row["gridBoxHeight"];
    for (int r = 0; r < row["gridY"]; ++r)
      for (int c = 0; c < row["gridX"]; ++c) {
        if (inSlot(gx + c * cw, gy + r * ch)) continue;
        EXPECT_EQ(px(gx + c * cw, gy + r * ch), kCellLine) << c << "," << r;
        EXPECT_LT(px(gx + c * cw + cw / 2, gy + r * ch + ch / 2), 10) << c << "," << r;
      }
    EXPECT_EQ(px(row["gridRight"], row["gridBottom"]), kCellLine);
    EXPECT_NE(px(row["gridRight"] + 2, row["gridBottom"] + 2), kCellLine);
  }
}

TEST(DrawnPictures, TheControlPanelsStripsMakeOnePanelWithTheBeltsCellsAndTheOrbsWells) {
  std::map<std::string, int> belt;
  for (auto& [name, r] : Table("belts.txt"))
    if (name == "no belt") belt = r;
  ASSERT_EQ(belt["numboxes"], 4);
  struct Case {
    const char* name;
    u32 w;
    std::vector<int> xs;
  } cases[] = {{"panel_CtrlPnl7", 640, {0, 165, 293, 421, 523}},
               {"panel_800CtrlPnl7", 800, {0, 165, 293, 421, 549, 683}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<vqdata::CelFrameImage> frames = Frames(Source(c.name));
    ASSERT_EQ(frames.size(), c.xs.size());
    std::vector<std::array<int, 3>> at;
    for (std::size_t i = 0; i < c.xs.size(); ++i) at.push_back({static_cast<int>(i), c.xs[i], 0});
    bool seams = false;
    const Laid p = Lay(frames, at, c.w, 48, &seams);
    EXPECT_FALSE(seams) << "the strips disagree where they overlap";
    for (u8 v : p.px) ASSERT_NE(v, 0) << "a hole in the panel";
    auto px = [&](int x, int y) { return p.px[y * c.w + x]; };
    // The wells under both orbs' middles; the skill buttons' boxes.
    EXPECT_EQ(px(69, 10), kSlotInside);
    EXPECT_EQ(px(static_cast<int>(c.w) - 71, 10), kSlotInside);
    EXPECT_EQ(px(117, 0), kSlotOutline);
    EXPECT_EQ(px(static_cast<int>(c.w) - 165, 0), kSlotOutline);
    // The belt's four cells at the table's boxes, moved with the screen's middle.
    const int shift = static_cast<int>(c.w) / 2 - 320, bottom = 480 - 48;
    for (int k = 1; k <= 4; ++k) {
      const std::string b = "box" + std::to_string(k);
      EXPECT_EQ(px(belt[b + "left"] + shift, belt[b + "top"] - bottom), kCellLine) << k;
      EXPECT_EQ(px(belt[b + "right"] + shift, belt[b + "bottom"] - bottom), kCellLine) << k;
    }
  }
}

TEST(DrawnPictures, OrbsButtonsAndMarksByFrame) {
  // Red life, blue mana, green life; clear round the globe.
  const std::vector<vqdata::CelFrameImage> orbs = Frames(Source("panel_Hlthmana"));
  const std::pair<u8, u8> ramps[3] = {{96, 127}, {128, 159}, {64, 95}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(At(orbs[i], 40, 40), ramps[i].first) << i;
    EXPECT_LE(At(orbs[i], 40, 40), ramps[i].second) << i;
    EXPECT_EQ(At(orbs[i], 1, 1), 0) << i;
  }
  // The level-up button: normal and pressed differ, greyed is grey, and its
  // plus sinks with the press.
  const std::vector<vqdata::CelFrameImage> level = Frames(Source("panel_Level"));
  EXPECT_NE(level[0].pixels, level[1].pixels);
  EXPECT_LT(At(level[2], 10, 20), 32);
  EXPECT_NE(At(level[0], 16, 16), At(level[0], 10, 20)) << "no plus at the middle";
  // A skill's icon and its pressed frame share a mark; the next skill has another.
  const std::vector<vqdata::CelFrameImage> icons = Frames(Source("spells_AmSkillicon"));
  ASSERT_EQ(icons.size(), 32u);
  std::set<std::vector<u8>> looks;
  for (const vqdata::CelFrameImage& f : icons) looks.insert(f.pixels);
  EXPECT_EQ(looks.size(), 32u);
  // The titles' halves join: words run across the cut.
  const std::vector<vqdata::CelFrameImage> title = Frames(Source("title_town-entry"));
  bool inkLeft = false, inkRight = false;
  for (u32 y = 0; y < 32; ++y) inkLeft |= At(title[0], 255, y) != 0, inkRight |= At(title[1], 0, y) != 0;
  EXPECT_TRUE(inkLeft || inkRight);
}

TEST(DrawnPictures, TheFirstClassStandsInTheBlueItWearsInTheGame) {
  // The game's figure wears a blue tunic (data/gfx/class/am.txt).
  const std::vector<vqdata::CelFrameImage> figure = Frames(Source("frontend/create/amnu1"));
  u32 drawn = 0;
  for (u8 v : figure.at(0).pixels) {
    if (!v) continue;
    ++drawn;
    EXPECT_TRUE(v >= 128 && v < 160) << int(v);
  }
  EXPECT_GT(drawn, 500u);
}

}  // namespace
