// The level generator's tile files of the sample data: data/tiles/PATH.txt,
// a tile and its shape a line, becomes DATA\GLOBAL\Tiles\PATH (see data/README.md).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

// The tile file of a list: tiles in line order, each with the blocks of its
// shape, coloured through the quantiser (which must be ready). False with the
// line and the reason.
bool BuildTileListFile(const std::string& text, std::vector<u8>* image, std::string* error);
// Every list below data/tiles into vqdata.yaq.
bool AddTileLists(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
