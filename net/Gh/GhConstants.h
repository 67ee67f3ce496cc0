// Fixed numbers of the online-service client and the local service, shared
// by both sides.
#pragma once

#include "Platform/PlatTypes.h"

// The account proof's group: a 256-bit safe prime N (little-endian) and a
// generator of the whole group modulo N.
inline constexpr u8 GH_SRP_GENERATOR[1] = {5};
inline constexpr u8 GH_SRP_MODULUS[32] = {
    0x8F, 0x87, 0x0A, 0xAB, 0x1F, 0xCE, 0x84, 0x18, 0xAC, 0x4F, 0xBC, 0x6A, 0x45, 0x02, 0x1B, 0x5A,
    0x14, 0xF7, 0x11, 0x3C, 0xC7, 0x21, 0x12, 0xFD, 0x87, 0x83, 0x48, 0x1D, 0x4A, 0xC0, 0xB2, 0xA4};

inline constexpr u32 GH_PLATFORM_CODE = 0x49583836;
// Four letters packed with the first in the most significant byte.
inline constexpr u32 GhFourCc(const char (&t)[5]) {
  return (u32(u8(t[0])) << 24) | (u32(u8(t[1])) << 16) | (u32(u8(t[2])) << 8) | u32(u8(t[3]));
}
inline constexpr u32 GH_PRODUCT_CLASSIC = GhFourCc("VqCL");
inline constexpr u32 GH_PRODUCT_EXPANSION = GhFourCc("VqEX");
inline constexpr u32 GH_VERSION_BYTE = 14;
inline constexpr u8 GH_REVISION = 71;
inline constexpr char GH_OWN_CHANNEL[] = "Vharune II";
inline constexpr char GH_GATEWAY_FILE[] = "ghserver-VqCL.ini";

// Logon kinds the service answers 0x50 with.
enum : u32 { GH_LOGON_HASH = 0, GH_LOGON_PROOF = 1 };

// Results of the account messages.
enum : u32 {
  GH_ACCOUNT_OK = 0,
  GH_ACCOUNT_UNKNOWN = 1,
  GH_ACCOUNT_BAD_PASSWORD = 2,
  GH_ACCOUNT_NAME_IN_USE = 4,
  GH_ACCOUNT_NEEDS_UPGRADE = 5,
  GH_ACCOUNT_NAME_BLANK = 7,
  GH_ACCOUNT_NAME_BAD_CHARACTERS = 8,
};

// Version check results (bits 4 to 7 are not part of the code).
enum : u32 {
  GH_VERSION_LATEST = 0x000,
  GH_VERSION_UPGRADE = 0x100,
  GH_VERSION_UNKNOWN = 0x101,
  GH_VERSION_REVERT = 0x102,
};

// Download kinds.
enum : u32 {
  GH_DOWNLOAD_VERSION = 0x80000001,
  GH_DOWNLOAD_PATCH = 0x80000002,
  GH_DOWNLOAD_AD = 0x80000003,
  GH_DOWNLOAD_GATEWAYS = 0x80000004,
  GH_DOWNLOAD_OPTIONAL_MODULE = 0x80000005,
  GH_DOWNLOAD_REQUIRED_MODULE = 0x80000006,
};
