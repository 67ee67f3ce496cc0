// The front end's own pictures in the sample data: the launch background
// (a 1024 x 768 picture in 12 frames of 256 x 256, four to a row, top row
// first) and the mouse pointer, drawn by the kit in act 1's colours.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

inline constexpr const char* kLaunchBackgroundFile = "DATA\\GLOBAL\\UI\\Launch\\Background.vc6";
inline constexpr const char* kPointerFile = "DATA\\GLOBAL\\UI\\Cursor\\Pointer.vc6";
// The end-game screen: the classic picture (8 frames of 256 x 256), the
// expansion's (12 frames, four a row) and the OK button (96 x 32, frame 1
// pressed).
inline constexpr const char* kEndGameFile = "DATA\\GLOBAL\\UI\\MENU\\endgame.vc6";
inline constexpr const char* kEndGame2File = "DATA\\GLOBAL\\UI\\MENU\\endgame2.vc6";
inline constexpr const char* kEndGameOkFile = "DATA\\GLOBAL\\UI\\MENU\\endgameok.vc6";

// Each frame's bottom row lands at the drawing point (offset 0, 0).
std::vector<u8> BuildLaunchBackground();
// One 32 x 32 frame whose tip (top left pixel) lands at the drawing point.
std::vector<u8> BuildPointer();

// A picture of columns x rows frames of 256 x 256, row by row; the bottom row
// of each frame lands at the drawing point.
std::vector<u8> BuildEndGamePicture(u32 columns, u32 rows);
std::vector<u8> BuildEndGameButton();

// The front-end screens' pictures (into a w x h buffer of palette indices,
// in the sky and character palettes' ramps): a landscape whose sky and ground
// ramps the variant picks, and a burning fire, frame by frame, on index 0
// (transparent) elsewhere.
void PaintFrontEndScene(std::vector<u8>* pixels, u32 width, u32 height, u32 variant);
void PaintFire(std::vector<u8>* pixels, u32 width, u32 height, u32 frame);
// A class's standing figure for the creation screen, in its own ramp: pose 0
// standing, 1 lit (pointed at), 2 stepping forward (growing frame by frame of
// frames), 3 standing forward, 4 stepping back; an aura paints only a glow
// round the figure's hands, to lie over it.
void PaintClassFigure(std::vector<u8>* pixels, u32 width, u32 height, u32 cls, u32 pose, u32 frame, u32 frames,
                      bool aura);

// The cels into vqdata.yaq.
bool AddUiGraphics(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
