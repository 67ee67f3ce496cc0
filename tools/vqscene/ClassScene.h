// The class scene of vqscene: the first player class's layers drawn through
// the sprite cache in every direction, a cell of a 4 x 4 grid each.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"
#include "media/VqCMPCel.h"

namespace vqscene {

// The class figure in one mode: head, torso and legs, each a unit graphic.
struct ClassView {
  CelContext layers[3];
};

// The contexts of player class 0 in the mode of the token (the class,
// component, armour and mode tokens from the tables, weapon class "hth"), as
// the local player, with both groups of its 16 directions loaded before the
// first frame. False with the reason.
bool ClassViewOf(const std::string& modeToken, ClassView* view, std::string* why);

// Clears the frame, then draws cell i of the grid (i = 0-15, rows from the
// top) with the figure facing game direction 4i, legs, torso and head at one
// place on the cell's middle line, 20 pixels above its bottom, in frame
// `frame` of the mode (modulo its frames).
void DrawClass(ClassView* view, u32 frame, i32 width, i32 height);

}  // namespace vqscene
