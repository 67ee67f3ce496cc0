// The controls' test pictures: buttons, the scroll bar's pieces, a nine-cell
// panel, a numbered picture and an animation, from data/gfx/ui/NAME.txt into
// DATA\GLOBAL\UI\ControlTest\NAME.vc6.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "kit/CelWriter.h"

namespace vqdata {

class Kit;

inline constexpr const char* kControlTestFolder = "DATA\\GLOBAL\\UI\\ControlTest\\";

// A source, one setting a line ('#' starts a comment):
//   cut W H        a control of W x H cut into 256 x 256 cells, top row first,
//                  each row left to right; one image per look (bevel)
//   size W H       frames of W x H, uncut
//   frames N       with size: the frame count (default 1, at most 1024)
//   looks L...     bevel: raised, sunk or flat, one per image (cut) or frame
//   shape bevel | digits | star | panel EDGE | picture (its drawing lines:
//                  UiPictureWriter.h)
//   file NAME      the archive name in place of the control test folder's
//   expansion      made only with the expansion
//   hang           with size: each frame hangs below its drawing point, its
//                  top left pixel there (a cursor's hot spot)
// bevel: a field with light and dark rims; digits: frame k shows the number
// k + 1 on a field of its own colour; panel: corners, edges and centre of
// EDGE-wide borders each in a colour of their own; star: a five-pointed star
// turned 9 degrees a frame; scene N: a landscape, its colours by N; fire: a
// fire burning frame by frame (see UiWriter.h).
// False with the line and the reason.
bool ControlCelFrames(const std::string& text, std::vector<CelFrameImage>* frames, std::string* why);
bool BuildControlCel(const std::string& text, std::vector<u8>* image, std::string* why);

bool AddControlTestGraphics(Kit& kit, const std::filesystem::path& data, std::string* error);
// The front-end screens' pictures from data/gfx/ui/frontend/NAME.txt (their
// file lines name them below DATA\GLOBAL\UI).
bool AddFrontEndGraphics(Kit& kit, const std::filesystem::path& data, std::string* error);
// The automap's sprite sheets, from data/gfx/ui/automap/NAME.txt into
// DATA\GLOBAL\UI\AutoMap\NAME.vc6 (the fifth act's town pieces only with the
// expansion).
bool AddAutomapSheets(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
