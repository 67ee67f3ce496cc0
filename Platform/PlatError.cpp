#include "Platform/PlatError.h"

#include <cerrno>

namespace {
thread_local u32 tLastError = 0;
}

void PlatSetLastError(u32 code) { tLastError = code; }

u32 PlatGetLastError() { return tLastError; }

u32 PlatErrorFromErrno(int err) {
  switch (err) {
    case 0: return PLAT_ERROR_SUCCESS;
    case ENOENT: return PLAT_ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return PLAT_ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return PLAT_ERROR_ACCESS_DENIED;
    case EBADF: return PLAT_ERROR_INVALID_HANDLE;
    case ENOMEM: return PLAT_ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return PLAT_ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST: return PLAT_ERROR_ALREADY_EXISTS;
    case EINVAL: return PLAT_ERROR_INVALID_PARAMETER;
    case ENOSPC: return PLAT_ERROR_DISK_FULL;
    case ENAMETOOLONG: return PLAT_ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return PLAT_ERROR_DIR_NOT_EMPTY;
    case EXDEV: return PLAT_ERROR_NOT_SAME_DEVICE;
    case EPIPE: return PLAT_ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return PLAT_ERROR_TIMEOUT;
    case EISDIR: return PLAT_ERROR_ACCESS_DENIED;
    case EIO: return PLAT_ERROR_READ_FAULT;
    default: return PLAT_ERROR_INVALID_FUNCTION;
  }
}

u32 PlatSetLastErrorFromErrno() {
  u32 code = PlatErrorFromErrno(errno);
  PlatSetLastError(code);
  return code;
}
