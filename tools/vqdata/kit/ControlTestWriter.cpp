/*
 * Makes cel images from small text sources and adds them to the kit. Parse reads a text into a
 * Source and refuses combinations the painters could not handle; ControlCelFrames then paints
 * palette indices into frames, either one by one or as a whole picture cut into cells, and
 * BuildControlCel encodes them. The painters rely on Parse's checks and do not repeat them. The
 * three Add functions share one folder walk and differ in the folder and archive prefix they pass.
 */
#include "kit/ControlTestWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "kit/CelWriter.h"
#include "kit/FontWriter.h"
#include "kit/Kit.h"
#include "kit/KitText.h"
#include "kit/UiPictureWriter.h"
#include "kit/UiWriter.h"

namespace vqdata {

namespace {

namespace fs = std::filesystem;

struct Source {
  // With cut, width and height are those of the whole picture, later split into cells of at most
  // 256 x 256; otherwise they are those of each frame.
  bool cut = false;
  // A width of 0 means that no cut or size line has been read; edge is used by shape panel alone.
  u32 width = 0, height = 0, frames = 1, edge = 0;
  std::string shape;
  std::string file;  // the archive name; default the control test folder
  // For bevels, one look per frame, or with cut one per whole picture.
  std::vector<std::string> looks;
  // The scene's number for shape scene, the class for figure and aura.
  u32 variant = 0;
  u32 pose = 0;  // figures: the pose of the class (variant)
  bool expansion = false;  // made only with the expansion
  bool hang = false;       // the top left pixel at the drawing point
  std::string words;       // shape words: the text
  UiPicture picture;       // shape picture: its drawing lines
  // Lets Parse refuse drawing lines that come with another shape.
  bool hasPicture = false;
};

bool Fail(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

// Takes a decimal number only if the whole text is used and it lies in the range. On overflow
// strtol returns the largest or smallest long, which the range test refuses. Callers pass a low
// bound of 0 or more, so the cast keeps the value.
bool Number(const std::string& text, long low, long high, u32* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v < low || v > high) return false;
  *out = static_cast<u32>(v);
  return true;
}

// Words in the kit's letters, light grey with a dark rim on a transparent
// ground, as tall as the picture lets them be (8 rows at least, to be read).
bool PaintWords(std::vector<u8>* px, u32 w, u32 h, const std::string& text) {
  // Tries each height from the largest down and stops at the first that fits: a picture 20 rows
  // high tries 20, 19 and so on to 8. One under 8 rows fails at once.
  for (u32 height = std::min(h, 64u); height >= 8; --height) {
    FontSource font;
    font.height = height;
    font.weight = 0.8;
    font.ink = 31;
    font.outline = 12;
    if (PaintTextLine(font, text, px, w, h)) return true;
  }
  return false;
}

// Fills a local Source and copies it out at the end, so a refused text leaves *out as it was. Each
// branch tests the word count and numbers in its condition, so a malformed line falls through to
// the last branches and is reported there.
bool Parse(const std::string& text, Source* out, std::string* why) {
  Source s;
  SourceLineReader lines(text, why);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    if ((w[0] == "cut" || w[0] == "size") && w.size() == 3 && Number(w[1], 1, 4096, &s.width) &&
        Number(w[2], 1, 4096, &s.height)) {
      s.cut = w[0] == "cut";
    } else if (w[0] == "frames" && w.size() == 2 && Number(w[1], 1, 1024, &s.frames)) {
    } else if (w[0] == "looks" && w.size() >= 2) {
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (w[i] != "raised" && w[i] != "sunk" && w[i] != "flat") return lines.Fail("a look is raised, sunk or flat");
        s.looks.push_back(w[i]);
      }
    } else if (w[0] == "file" && w.size() == 2) {
      s.file = w[1];
    } else if (w[0] == "shape" && w.size() == 2 && (w[1] == "bevel" || w[1] == "digits" || w[1] == "star")) {
      s.shape = w[1];
    } else if (w[0] == "shape" && w.size() == 3 && w[1] == "panel" && Number(w[2], 1, 127, &s.edge)) {
      s.shape = w[1];
    } else if (w[0] == "shape" && w.size() == 3 && w[1] == "scene" && Number(w[2], 0, 255, &s.variant)) {
      s.shape = w[1];
    } else if (w[0] == "shape" && w.size() == 2 && (w[1] == "fire" || w[1] == "picture")) {
      s.shape = w[1];
    } else if (w[0] == "shape" && w.size() >= 3 && w[1] == "words") {
      s.shape = w[1];
      s.words = w[2];
      // Joins the words with single spaces, whatever spacing the source line had.
      for (std::size_t i = 3; i < w.size(); ++i) s.words += " " + w[i];
    } else if (w[0] == "shape" && w.size() == 4 && (w[1] == "figure" || w[1] == "aura") &&
               Number(w[2], 0, 6, &s.variant) && Number(w[3], 0, 4, &s.pose)) {
      s.shape = w[1];
    } else if (w[0] == "expansion" && w.size() == 1) {
      s.expansion = true;
    } else if (w[0] == "hang" && w.size() == 1) {
      s.hang = true;
    } else if (UiPictureLine(w, &s.picture, why)) {
      s.hasPicture = true;
    } else {
      // A reason given by UiPictureLine is more exact than the general message, so it goes first.
      if (!why->empty()) return lines.Fail(*why);
      return lines.Fail("unknown or malformed line \"" + lines.Text() + "\"");
    }
  }
  if (!s.width) return Fail(why, "no cut or size line");
  if (s.shape.empty()) return Fail(why, "no shape line");
  // With cut the count is compared with itself and so any number of looks passes; the next check
  // still asks for at least one.
  if (s.shape == "bevel" && s.looks.size() != (s.cut ? s.looks.size() : s.frames))
    return Fail(why, "bevel frames need one look each");
  if (s.shape == "bevel" && s.looks.empty()) return Fail(why, "bevel needs a looks line");
  if (s.hasPicture && s.shape != "picture") return Fail(why, "drawing lines go with shape picture");
  if (s.shape == "picture" && s.cut) return Fail(why, "a picture is cut by its sheet's windows");
  if (s.shape == "picture") {
    // A trial drawing, thrown away: it makes errors in the drawing lines show while parsing.
    // ControlCelFrames draws the picture again.
    std::vector<CelFrameImage> trial;
    if (!UiPictureFrames(s.picture, s.width, s.height, s.frames, s.looks, &trial, why)) return false;
  }
  // The two edges must leave at least one pixel between them: edge 8 is refused for a side of 16
  // and accepted for 17.
  if (s.shape == "panel" && 2 * s.edge >= std::min(s.width, s.height)) return Fail(why, "the panel's edges overlap");
  if (s.shape == "words") {
    // Paint ignores the result of PaintWords, so words that do not fit have to be caught here.
    std::vector<u8> trial(static_cast<std::size_t>(s.width) * s.height);
    if (!PaintWords(&trial, s.width, s.height, s.words)) return Fail(why, "the words do not fit the picture");
  }
  *out = s;
  return true;
}

// Act 1's ramps: 1-31 grey, 32-63 brown, 128-159 blue.
void Bevel(std::vector<u8>* px, u32 w, u32 h, const std::string& look) {
  // Sunk swaps the light and dark of raised, which turns the same border inward; flat uses the
  // grey ramp.
  const u8 field = look == "raised" ? 58 : look == "sunk" ? 50 : 24;
  const u8 light = look == "raised" ? 63 : look == "sunk" ? 36 : 30;
  const u8 dark = look == "raised" ? 36 : look == "sunk" ? 63 : 12;
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      u8 v = field;
      if (x < 2 || y < 2) v = light;
      // Runs after the light border and overwrites it, so the top right and bottom left corners
      // are dark. Adding to x and y avoids an unsigned wrap in pictures narrower than 2 pixels.
      if (x + 2 >= w || y + 2 >= h) v = dark;
      (*px)[y * w + x] = v;
    }
}

// 3 x 5 digits, a row of three bits each, top row first.
const u16 kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void Digits(std::vector<u8>* px, u32 w, u32 h, u32 number) {
  // The ground changes with the number, so neighbouring frames or cells differ: 1 gives 135, 5
  // gives 131. The step of 7 goes through all 32 values before one repeats.
  std::fill(px->begin(), px->end(), static_cast<u8>(128 + (number * 7) % 32));
  const std::string text = std::to_string(number);
  // A digit takes 4 columns with its gap, and the margins bring the text to 4n + 1 columns and 7
  // rows. The number 12 in 32 x 32 gives min(32 / 9, 32 / 7) = 3, so it is 21 pixels wide and
  // starts at column 5, row 8.
  const u32 scale = std::max<u32>(1, std::min(w / (4 * static_cast<u32>(text.size()) + 1), h / 7));
  // The inner minimum stops the subtraction from wrapping when the text is wider than the picture
  // at scale 1; the loops below then clip it.
  const u32 left = (w - std::min(w, scale * (4 * static_cast<u32>(text.size()) - 1))) / 2;
  const u32 top = (h - std::min(h, 5 * scale)) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const u16 bits = kDigits[text[i] - '0'];
    for (u32 r = 0; r < 5; ++r)
      for (u32 c = 0; c < 3; ++c) {
        // Bit 14 is the top left dot and bit 0 the bottom right: row 1, column 2 is bit 14 - 3 - 2
        // = 9.
        if (!(bits >> (14 - 3 * r - c) & 1)) continue;
        for (u32 y = top + r * scale; y < top + (r + 1) * scale && y < h; ++y)
          for (u32 x = left + (4 * static_cast<u32>(i) + c) * scale; x < left + (4 * i + c + 1) * scale && x < w; ++x)
            (*px)[y * w + x] = 31;
      }
  }
}

// Nine parts: corners 200-203, edges 210-213 (top, bottom, left, right), centre 150.
void Panel(std::vector<u8>* px, u32 w, u32 h, u32 e) {
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      const int col = x < e ? 0 : x + e >= w ? 2 : 1, row = y < e ? 0 : y + e >= h ? 2 : 1;
      u8 v = 150;
      // Halving turns 0 and 2 into 0 and 1: the bottom left corner (row 2, column 0) becomes 200 +
      // 2 + 0 = 202.
      if (col != 1 && row != 1) v = static_cast<u8>(200 + (row / 2) * 2 + col / 2);
      else if (row != 1) v = static_cast<u8>(210 + row / 2);
      else if (col != 1) v = static_cast<u8>(212 + col / 2);
      (*px)[y * w + x] = v;
    }
}

// A five-pointed star turned 9 degrees a frame, filled in 250 with a rim of 200.
void Star(std::vector<u8>* px, u32 w, u32 h, u32 frame) {
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, outer = std::min(w, h) / 2.0 - 1, inner = outer * 0.4;
  double vx[10], vy[10];
  for (int k = 0; k < 10; ++k) {
    // Ten corners 36 degrees apart alternate between the outer and inner radius. The -90 points
    // the first one up, as y grows downward. The star looks the same after 72 degrees, so 8 frames
    // make a full cycle.
    const double a = (frame * 9.0 + k * 36.0 - 90.0) * M_PI / 180.0, r = k % 2 ? inner : outer;
    vx[k] = cx + r * std::cos(a);
    vy[k] = cy + r * std::sin(a);
  }
  // Counts the edges crossed by a ray to the right; an odd count is inside. An edge is used only
  // if its ends lie on different sides of y, so the divisor is never zero.
  auto inside = [&](double x, double y) {
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++)
      if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) in = !in;
    return in;
  };
  for (u32 y = 0; y < h; ++y)
    for (u32 x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      // A pixel is rim when one of its four neighbours is outside the star. The test is geometric
      // and reads no pixels, so it also works at the picture's border.
      const bool rim = !inside(x - 1.0, y) || !inside(x + 1.0, y) || !inside(x, y - 1.0) || !inside(x, y + 1.0);
      (*px)[y * w + x] = rim ? 200 : 250;
    }
}

// All pixels start at 0, and Star depends on this, since it writes nothing outside its outline.
CelFrameImage Frame(u32 w, u32 h) {
  CelFrameImage f;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  return f;
}

// index is the frame number, or with cut the picture's number, or for digits the cell's. It
// selects the look of a bevel, so Parse must have matched looks to frames. Shape picture does not
// come here; ControlCelFrames handles it first, and the last branch is left for panel.
void Paint(const Source& s, std::vector<u8>* px, u32 w, u32 h, u32 index) {
  if (s.shape == "bevel") Bevel(px, w, h, s.looks[index]);
  else if (s.shape == "digits") Digits(px, w, h, index + 1);
  else if (s.shape == "star") Star(px, w, h, index);
  else if (s.shape == "scene") PaintFrontEndScene(px, w, h, s.variant);
  else if (s.shape == "fire") PaintFire(px, w, h, index);
  else if (s.shape == "words") PaintWords(px, w, h, s.words);
  else if (s.shape == "figure" || s.shape == "aura")
    PaintClassFigure(px, w, h, s.variant, s.pose, index, s.frames, s.shape == "aura");
  else Panel(px, w, h, s.edge);
}

}  // namespace

bool ControlCelFrames(const std::string& text, std::vector<CelFrameImage>* out, std::string* why) {
  Source s;
  if (!Parse(text, &s, why)) return false;
  std::vector<CelFrameImage> frames;
  if (s.shape == "picture") {
    if (!UiPictureFrames(s.picture, s.width, s.height, s.frames, s.looks, &frames, why)) return false;
  } else if (!s.cut) {
    for (u32 k = 0; k < s.frames; ++k) {
      CelFrameImage f = Frame(s.width, s.height);
      Paint(s, &f.pixels, s.width, s.height, k);
      // A picture 40 rows high gets an offset of 39.
      if (s.hang) f.offsetY = static_cast<i32>(s.height) - 1;
      frames.push_back(std::move(f));
    }
  } else {
    // A whole picture per image, then its cells; digits number the cells.
    const u32 images = s.shape == "bevel" ? static_cast<u32>(s.looks.size()) : 1;
    // Counts cells over all images and is used only to number digits. A cut source makes one image
    // per look for bevels and a single one otherwise.
    u32 cell = 0;
    for (u32 i = 0; i < images; ++i) {
      std::vector<u8> whole(static_cast<std::size_t>(s.width) * s.height);
      if (s.shape != "digits") Paint(s, &whole, s.width, s.height, i);
      // Cells go row by row from the left, with smaller ones at the right and bottom: 640 x 480
      // gives six, the last column 128 wide and the lower row 224 high.
      for (u32 top = 0; top < s.height; top += 256)
        for (u32 left = 0; left < s.width; left += 256, ++cell) {
          CelFrameImage f = Frame(std::min(256u, s.width - left), std::min(256u, s.height - top));
          // Each cell is painted on its own, so its number sits in its middle and is not cut by a
          // cell border.
          if (s.shape == "digits") {
            Paint(s, &f.pixels, f.width, f.height, cell);
            frames.push_back(std::move(f));
            continue;
          }
          for (u32 y = 0; y < f.height; ++y)
            for (u32 x = 0; x < f.width; ++x) f.pixels[y * f.width + x] = whole[(top + y) * s.width + left + x];
          frames.push_back(std::move(f));
        }
    }
  }
  *out = std::move(frames);
  return true;
}

bool BuildControlCel(const std::string& text, std::vector<u8>* image, std::string* why) {
  std::vector<CelFrameImage> frames;
  if (!ControlCelFrames(text, &frames, why)) return false;
  *image = BuildCelFromFrames(frames);
  return true;
}

namespace {

// Every NAME.txt of the folder: its file line's archive name, else the
// prefix and NAME.vc6; the expansion's pictures only with it.
bool AddControlCelFolder(Kit& kit, const fs::path& folder, const std::string& prefix, std::string* error) {
  std::vector<fs::path> sources;
  std::error_code ec;
  // Does not enter subfolders, so each one needs a call of its own. A folder that is absent adds
  // nothing and is no error.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    std::ifstream in(source, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<u8> image;
    std::string why;
    if (!in) return Fail(error, "cannot read " + source.string());
    Source s;
    // Parsed here for the file name and the expansion flag, and again inside BuildControlCel,
    // which takes only the text.
    if (!Parse(text.str(), &s, &why) || !BuildControlCel(text.str(), &image, &why))
      return Fail(error, source.string() + ": " + why);
    // Comes after the build, so an error in an expansion picture is reported even when the kit is
    // made without the expansion.
    if (s.expansion && !kit.Expansion()) continue;
    // A file line gives the complete archive name; the prefix is not put before it.
    kit.Add("vqdata.yaq", s.file.empty() ? prefix + source.stem().string() + ".vc6" : s.file, std::move(image));
  }
  return true;
}

}  // namespace

bool AddControlTestGraphics(Kit& kit, const fs::path& data, std::string* error) {
  return AddControlCelFolder(kit, data / "gfx" / "ui", kControlTestFolder, error);
}

bool AddAutomapSheets(Kit& kit, const fs::path& data, std::string* error) {
  return AddControlCelFolder(kit, data / "gfx" / "ui" / "automap", "DATA\\GLOBAL\\UI\\AutoMap\\", error);
}

bool AddFrontEndGraphics(Kit& kit, const fs::path& data, std::string* error) {
  // Both folders use the same archive prefix, so two sources with the same file name, one in each,
  // would get the same archive name unless a file line sets them apart.
  const fs::path folder = data / "gfx" / "ui" / "frontend";
  // The creation screen's figures and pictures have a folder of their own.
  return AddControlCelFolder(kit, folder, "DATA\\GLOBAL\\UI\\FrontEnd\\", error) &&
         AddControlCelFolder(kit, folder / "create", "DATA\\GLOBAL\\UI\\FrontEnd\\", error);
}

}  // namespace vqdata
