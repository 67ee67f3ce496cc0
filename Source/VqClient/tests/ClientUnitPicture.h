// Pictures for hand-made units, taken the way the unit drawing takes them: a
// composite in the unit's graphics record whose COF (box, layers and their
// selectable flags) names a token of the test's own, and that token's layer
// pictures as loose files at the game paths the codec builds, read by the
// started sprite cache. Nothing of the hit test itself is stood in for.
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
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Tokens.h"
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
  };

  // The files go below folder (a host path), which loose files are read from
  // while the pictures live.
  explicit UnitPictures(const std::string& folder) : m_folder(folder) {
    KFileGetBasePath(m_basePath, sizeof(m_basePath));
    KFileSetBasePath((PlatHostToGamePath(folder) + "\\").c_str());
    KFileEnableDirectAccess(KFILE_SEARCH_PATH);
    VqCMPInit(nullptr, 1 << 22, 65536, 512u << 20);
  }
  ~UnitPictures() {
    VqCMPShutdown(1);
    KFileEnableDirectAccess(0);
    KFileSetBasePath(m_basePath);
  }
  UnitPictures(const UnitPictures&) = delete;
  UnitPictures& operator=(const UnitPictures&) = delete;

  // The unit gets a graphics record (when it has none) whose composite for
  // its shown mode and weapon class is a COF with the box {left, right, top,
  // bottom} around the unit's point and the layers. Units of one type, mode
  // and weapon class given the same box and layers share one COF and its
  // pictures. False when a picture cannot be made.
  bool Give(Unit* unit, i32 left, i32 right, i32 top, i32 bottom, const std::vector<Layer>& layers) {
    if (layers.empty()) return false;
    if (!unit->pGfxData) unit->pGfxData = GfxAllocUnitGfx();
    const u32 mode = GfxGetUnitMode(unit);
    const u32 weaponClass = COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, -1, 0);
    Design design{GfxGetUnitType(unit), mode, weaponClass, left, right, top, bottom, {}};
    for (const Layer& l : layers)
      design.layers.push_back({l.component, l.selectable, l.width, l.height, l.offsetX, l.offsetY, l.frames});
    auto known = m_designs.find(design);
    if (known == m_designs.end()) {
      Cof* cof = Make(unit, design, layers);
      if (!cof) return false;
      known = m_designs.emplace(design, cof).first;
    }
    GfxAddComposite(GfxGetRecord(unit), mode, weaponClass, &known->second->entry);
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

  Cof* Make(Unit* unit, const Design& d, const std::vector<Layer>& layers) {
    const std::string token = NextToken();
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
      for (u32 f = 0; f < frames; ++f) order[f * layers.size() + i] = static_cast<u8>(layers[i].component);
    }
    const std::string modeText = ModeText(unit, d.mode);
    const std::string name = token + modeText + "HTH";
    std::snprintf(cof->entry.name, sizeof(cof->entry.name), "%s", name.c_str());
    cof->entry.data = cof->bytes.data();
    cof->entry.size = static_cast<u32>(cof->bytes.size());
    for (const Layer& l : layers)
      if (!WritePicture(unit, token, modeText, d.weaponClass, l)) return nullptr;
    m_cofs.push_back(std::move(cof));
    return m_cofs.back().get();
  }

  static std::string Text(u32 token) {
    std::string s;
    for (u32 i = 0; i < 4; ++i) {
      const char c = static_cast<char>(token >> (8 * i));
      if (c != ' ' && c) s += c;
    }
    return s;
  }
  // The two-letter mode code of the unit's type, as its COF name spells it.
  static std::string ModeText(Unit* unit, u32 mode) {
    const u32 type = GfxGetUnitType(unit);
    const TokenRecord* r = type == UNIT_PLAYER   ? DataTablesGetPlayerTokenRecord(mode, TOKEN_KIND_MODE)
                           : type == UNIT_OBJECT ? DataTablesGetObjectTokenRecord(mode, TOKEN_KIND_MODE)
                                                 : DataTablesGetMonsterTokenRecord(mode, TOKEN_KIND_MODE);
    std::string t = r ? Text(r->dwToken) : "NU";
    while (t.size() < 2) t += ' ';
    return t;
  }
  std::string NextToken() {
    const u32 n = m_next++;
    return std::string{static_cast<char>('Q' + n / 26 % 10), static_cast<char>('A' + n % 26)};
  }
  // The layer's picture at every path the codec may read it from (both
  // extensions), each frame alike.
  bool WritePicture(Unit* unit, const std::string& token, const std::string& modeText, u32 weaponClass,
                    const Layer& l) {
    static const char* const kComponents[16] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                                "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
    CelContext c{};
    c.tUnitInfo.eUnitType = GfxGetUnitType(unit);
    c.tUnitInfo.nClassId = static_cast<u32>(GfxGetUnitClass(unit));
    c.tUnitInfo.dwUnitToken = Token(token);
    c.tUnitInfo.dwComponentToken = Token(kComponents[l.component & 15]);
    c.tUnitInfo.dwStyleToken = Token("lit");
    c.tUnitInfo.dwModeToken = Token(modeText);
    c.tUnitInfo.dwWClassToken = weaponClass;
    char base[260] = "", path[260] = "";
    if (!VqCMPBuildSpriteName(&c, base) || !VqCMPBuildSpritePath(&c, base, path) || std::string(path).size() < 4)
      return false;
    const std::string stem(path, std::string(path).size() - 4);
    vqdata::CelSource source;
    source.frames = l.frames;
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
  static u32 Token(const std::string& t) {
    u32 v = 0x20202020;
    for (size_t i = 0; i < t.size() && i < 4; ++i)
      v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(t[i])) << (8 * i);
    return v;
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
};

}  // namespace vqtest
