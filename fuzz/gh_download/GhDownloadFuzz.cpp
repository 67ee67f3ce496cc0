// Any bytes as a download reply's header: it is taken only when it lies whole
// inside the bytes, is under 256 bytes and names a plain file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzRoot.h"
#include "net/Gh/GhDownload.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GhDownloadHeader header;
  if (!GhParseDownloadHeader(data, static_cast<u32>(size), &header)) return 0;
  if (header.length >= GH_DOWNLOAD_HEADER_MAX || header.length > size) std::abort();
  if (!GhPlainFileName(header.name.c_str()) || header.name.size() + 25 > header.length) std::abort();
  if (header.name.find('/') != std::string::npos || header.name.find("..") != std::string::npos) std::abort();
  return 0;
}
