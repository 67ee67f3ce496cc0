// The online service's gateways: named entry points, each an address, a time
// zone and a display name. The list lives in the settings under the service's
// root as one block of texts ended by an empty one:
//   version (1000 or more), the current gateway as two digits, then per
//   gateway its address, its zone in hours (positive west) and its name.
// It is made from an INI text (the default in the data, or a newer one from
// the service); "Data\Global\Realms.bin" pairs addresses with realm names.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr char GH_GATEWAY_KEY[] = "Configuration";
inline constexpr char GH_GATEWAY_OVERRIDE_VALUE[] = "Override Gatherhall gateways";
inline constexpr char GH_GATEWAY_PRODUCT_VALUE[] = "Vharune II Gatherhall gateways";
inline constexpr char GH_GATEWAY_DEFAULT_FILE[] = "DATA\\GLOBAL\\gateways.txt";
inline constexpr char GH_REALMS_FILE[] = "Data\\Global\\Realms.bin";
inline constexpr u32 GH_GATEWAY_MIN_VERSION = 1000;
inline constexpr u32 GH_GATEWAY_MAX_CURRENT = 99;
// A stored list longer than this is not read.
inline constexpr u32 GH_GATEWAY_MAX_LIST = 65536;

class GHGatewayAccess {
 public:
  GHGatewayAccess() = default;
  virtual ~GHGatewayAccess() = default;
  // Copies every field; the list and realms are shared, not duplicated.
  GHGatewayAccess& operator=(const GHGatewayAccess& other);
  GHGatewayAccess(const GHGatewayAccess& other) { *this = other; }

  virtual u32 Count() const { return NumGateways(); }
  // Records the choice when it changed, then frees the list and the realms.
  virtual void SaveAndUnload();

  // Loads the list and the realms when no list is loaded. Missing data or a
  // list that does not fit its layout leaves an empty list and a log line.
  void Load();
  u32 NumGateways() const { return m_count; }
  u32 CurGateway() const { return m_current; }
  void SetCurGateway(u32 n);
  // Gateway n (1-based); an empty text when n is out of range.
  const char* DNS(u32 n) const;
  i32 GMT(u32 n) const;
  const char* Name(u32 n) const;
  const char* Realm(u32 n) const;
  // Replaces the list by a newer one made from an INI text (zero-ended).
  void UpdateGatewaysFromIni(const char* text);

  // The computer's zone in minutes, UTC minus local without daylight saving.
  static i32 GetSystemTimeZone();
  // INI helpers over a zero-ended text.
  static const char* FindSection(const char* text, const char* name);
  static const char* FindKey(const char* text, const char* key);
  static const char* SkipToEOL(const char* position, const char* end);
  static const char* SkipEOL(const char* position, const char* end);

 private:
  const char* Nth(u32 n) const;
  const char* Text(u32 index) const;
  void PickClosestZone(i32 bias);
  bool GetGatewayList(const char* valueName);
  void GetGatherhallGatewayList();
  bool GetGatherhallRealmsList();
  void WriteDefaultGatewayList();
  void Forget();

  u32 m_empty = 0;
  u32 m_dirty = 0;
  u32 m_count = 0;
  u32 m_current = 0;
  char* m_list = nullptr;
  u32 m_listSize = 0;
  u32 m_version = 0;
  u32 m_override = 0;
  char* m_realms = nullptr;
  u32 m_realmsSize = 0;
  bool m_writingDefault = false;
};

// The number of texts of a list block when it has the list's layout (ends in
// an empty text, 3 + 3n texts, the current gateway as two digits); 0 otherwise.
u32 GhGatewayListTexts(const char* block, u32 size);
