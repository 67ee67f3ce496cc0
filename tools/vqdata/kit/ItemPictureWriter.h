// The items' grid and ground pictures: every row of the item tables gets a
// picture at the file names its row gives, so any item the kit can make is
// drawn in a panel's grid and on the ground; see data/README.md.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

// The outlines a ground picture takes, each filled to its middle.
inline constexpr unsigned kGroundShapes = 6;

struct ItemPicture {
  std::string name;  // the file name as the row gives it, without folder or extension
  u32 width = 0, height = 0;
  bool ground = false;  // the drop's frames, else one grid frame
  u32 directions = 1;   // gold's: one for each heap size
  u8 fill = 0;          // the item table's colour; a ground picture's own
  u32 shape = 0;        // a ground picture's outline, one of kGroundShapes
};

// The pictures the rows of weapons, armor and misc name (invfile, a grid
// picture of invwidth x invheight cells; flippyfile, a ground picture), in
// row order, each name once; gold (type gld) in four directions.
bool ItemPictures(const std::filesystem::path& data, std::vector<ItemPicture>* out, std::string* error);
std::vector<u8> BuildItemPicture(const ItemPicture& picture);

// DATA\GLOBAL\items\NAME.vc6 in vqdata.yaq for every picture.
bool AddItemPictures(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
