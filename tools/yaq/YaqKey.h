// Signing keys of the archive tool: generated here, kept in a text file the
// user holds, and used to append the strong signature block to an archive.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace yaq {

// Numbers least significant byte first.
struct RsaKey {
  std::vector<u8> modulus;
  std::vector<u8> publicExponent;
  std::vector<u8> privateExponent;  // empty in a public key
};

bool GenerateKey(u32 bits, RsaKey* key, std::string* error);
// The key file: "yaq-rsa-key" and one "name hex" line per number, most
// significant digit first. The public file leaves the private exponent out.
bool SaveKey(const std::string& hostPath, const RsaKey& key, bool withPrivate, std::string* error);
bool LoadKey(const std::string& hostPath, RsaKey* key, std::string* error);

// Appends the strong signature block right after the archive's data.
bool SignArchive(const std::string& hostPath, const RsaKey& key, std::string* error);

}  // namespace yaq
