// Pictures for hand-made units, taken the way the unit drawing takes them: a
// composite in the unit's graphics record (box, layers and their selectable
// flags), and each layer's picture as a loose file at the game path the
// codec builds from the codes the unit graphics set-up gives the unit (its
// class's token, the component, armor and mode codes, its weapon class),
// read by the started sprite cache. Units that show one path share its
// picture: giving a path another picture rewrites it and empties the sprite
// cache, so units meant to look different at once differ in class, mode or
// component. Nothing of the hit test itself is stood in for.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/Units.h"
#include "kit/CelWriter.h"
#include "kit/VccWriter.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"

namespace vqtest {

class UnitPictures {
 public:
  // One layer: its component, whether the COF outlines (selects) it, and its
  // picture of width x height whose bottom left stands offset from the
  // unit's point, in frames frames of one direction.
  struct Layer {
    u32 component = 1;
    u32 selectable = 1;
    i32 width = 10, height = 10, offsetX = 0, offsetY = 0;
    u32 frames = 1;
    u32 directions = 1;
  };

  // The files go below folder (a host path), which loose files are read from
  // while the pictures live.
  explicit UnitPictures(const std::string& folder) : m_folder(folder) {
    KFileGetBasePath(m_basePath, sizeof(m_basePath));
    KFileSetBasePath((PlatHostToGamePath(folder) + "\\").c_str());
    KFileEnableDirectAccess(KFILE_SEARCH_PATH);
    StartCodec();
  }
  ~UnitPictures() {
    for (Inventory* inventory : m_inventories) INVENTORYFree(inventory);
    VqCMPShutdown(1);
    KFileEnableDirectAccess(0);
    KFileSetBasePath(m_basePath);
  }
  UnitPictures(const UnitPictures&) = delete;
  UnitPictures& operator=(const UnitPictures&) = delete;

  // An item's picture at the path the set-up names for it in its mode (its
  // row's ground or inventory image): width x height with its bottom left at
  // the offset. False when the set-up names none.
  bool GiveItem(Unit* item, i32 width, i32 height, i32 offsetX = 0, i32 offsetY = 0, u32 directions = 1) {
    return WritePicture(item, GfxGetUnitMode(item), Layer{1, 0, width, height, offsetX, offsetY, 1, directions});
  }

  // The unit gets a graphics record (when it has none) whose composite for
  // its shown mode and weapon class is a COF with the box {left, right, top,
  // bottom} around the unit's point and the layers. Units of one type, mode
  // and weapon class given the same box and layers share one COF. False when
  // the set-up gives a layer no image or a picture cannot be made.
  bool Give(Unit* unit, i32 left, i32 right, i32 top, i32 bottom, const std::vector<Layer>& layers) {
    if (layers.empty()) return false;
    if (!unit->pGfxData) unit->pGfxData = GfxAllocUnitGfx();
    // A player is drawn by its inventory: an empty one wears nothing.
    if (unit->eType == UNIT_PLAYER && !unit->pInventory) {
      unit->pInventory = INVENTORYAlloc(nullptr, nullptr);
      m_inventories.push_back(unit->pInventory);
    }
    const u32 mode = GfxGetUnitMode(unit);
    const u32 weaponClass = COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, -1, 0);
    Design design{GfxGetUnitType(unit), mode, weaponClass, left, right, top, bottom, {}};
    for (const Layer& l : layers)
      design.layers.push_back({l.component, l.selectable, l.width, l.height, l.offsetX, l.offsetY, l.frames});
    auto known = m_designs.find(design);
    if (known == m_designs.end()) {
      Cof* cof = Make(design, layers);
      if (!cof) return false;
      known = m_designs.emplace(design, cof).first;
    }
    GfxAddComposite(GfxGetRecord(unit), mode, weaponClass, &known->second->entry);
    for (const Layer& l : layers)
      if (!WritePicture(unit, mode, l)) return false;
    return true;
  }

 private:
  struct Cof {
    std::vector<u8> bytes;
    CofCacheEntry entry{};
  };
  using LayerKey = std::tuple<u32, u32, i32, i32, i32, i32, u32>;
  struct Design {
    u32 type, mode, weaponClass;
    i32 left, right, top, bottom;
    std::vector<LayerKey> layers;
    bool operator<(const Design& o) const {
      return std::tie(type, mode, weaponClass, left, right, top, bottom, layers) <
             std::tie(o.type, o.mode, o.weaponClass, o.left, o.right, o.top, o.bottom, o.layers);
    }
  };

  Cof* Make(const Design& d, const std::vector<Layer>& layers) {
    const u32 frames = layers[0].frames;
    auto cof = std::make_unique<Cof>();
    cof->bytes.assign(CofExpectedSize(static_cast<u32>(layers.size()), frames, 1), 0);
    u8* b = cof->bytes.data();
    b[0] = static_cast<u8>(layers.size());
    b[1] = static_cast<u8>(frames);
    b[2] = 1;
    KStore32(b + 8, static_cast<u32>(d.left));
    KStore32(b + 12, static_cast<u32>(d.right));
    KStore32(b + 16, static_cast<u32>(d.top));
    KStore32(b + 20, static_cast<u32>(d.bottom));
    u8* order = b + COF_HEADER_SIZE + COF_LAYER_SIZE * layers.size() + frames;
    for (u32 i = 0; i < layers.size(); ++i) {
      u8* record = b + COF_HEADER_SIZE + COF_LAYER_SIZE * i;
      record[0] = static_cast<u8>(layers[i].component);
      record[2] = static_cast<u8>(layers[i].selectable);
      KStore32(record + 5, d.weaponClass);
      for (u32 f = 0; f < frames; ++f) order[f * layers.size() + i] = static_cast<u8>(layers[i].component);
    }
    std::snprintf(cof->entry.name, sizeof(cof->entry.name), "T%06u", m_next++);
    cof->entry.data = cof->bytes.data();
    cof->entry.size = static_cast<u32>(cof->bytes.size());
    m_cofs.push_back(std::move(cof));
    return m_cofs.back().get();
  }

  void StartCodec() { VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20); }

  // The layer's picture at the path the set-up names for the unit (both
  // extensions), each frame alike.
  bool WritePicture(Unit* unit, u32 mode, const Layer& l) {
    CelContext c{};
    if (!GfxSetupUnitCel(&c, unit, nullptr, 0, 0, nullptr, l.component, static_cast<i32>(mode))) return false;
    char base[260] = "", path[260] = "";
    if (!VqCMPBuildSpriteName(&c, base) || !VqCMPBuildSpritePath(&c, base, path) || std::string(path).size() < 4)
      return false;
    const std::string stem(path, std::string(path).size() - 4);
    const LayerKey key{l.component, l.directions, l.width, l.height, l.offsetX, l.offsetY, l.frames};
    auto known = m_pictures.find(stem);
    if (known != m_pictures.end() && known->second == key) return true;
    if (known != m_pictures.end()) {
      // The sprite cache keeps what it read: it is emptied for the new picture.
      VqCMPShutdown(1);
      StartCodec();
    }
    m_pictures[stem] = key;
    vqdata::CelSource source;
    source.frames = l.frames;
    source.directions = l.directions;
    source.width = static_cast<u32>(l.width);
    source.height = static_cast<u32>(l.height);
    source.offsetX = l.offsetX;
    source.offsetY = l.offsetY;
    source.shape = "fill";
    source.fill = 9;
    Put(stem + ".vc6", vqdata::BuildCel(source));
    std::vector<u8> vcc;
    u32 reduced = 0;
    std::string why;
    if (!vqdata::BuildVccFromCel(source, vqdata::VccOptions{}, "", &vcc, &reduced, &why)) return false;
    Put(stem + ".vcc", vcc);
    return true;
  }
  void Put(const std::string& gamePath, const std::vector<u8>& bytes) const {
    std::string host = gamePath;
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    const std::filesystem::path p = std::filesystem::path(m_folder) / host;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string m_folder;
  char m_basePath[PLAT_MAX_PATH] = "";
  u32 m_next = 0;
  std::vector<std::unique_ptr<Cof>> m_cofs;
  std::map<Design, Cof*> m_designs;
  std::map<std::string, LayerKey> m_pictures;
  std::vector<Inventory*> m_inventories;  // given to players, freed here
};

}  // namespace vqtest
