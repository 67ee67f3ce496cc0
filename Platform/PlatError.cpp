/*
 * Keeps one last-error code for each thread and translates between the forms an error takes: errno
 * values, PLAT_ERROR_ codes and English sentences. A failing call stores its code and reports the
 * failure through its result; the caller then asks for the code on the same thread. A stored code
 * stays until the next store, so it means something only after a call that reported failure.
 */
#include "Platform/PlatError.h"

#include <cerrno>

namespace {
// Every thread starts at 0 and never sees a failure from another thread.
thread_local u32 tLastError = 0;
}

void PlatSetLastError(u32 code) { tLastError = code; }

u32 PlatGetLastError() { return tLastError; }

// Several errno values share one code, as EACCES, EPERM and EROFS do, so the errno cannot be
// recovered from the result.
u32 PlatErrorFromErrno(int err) {
  switch (err) {
    case 0: return PLAT_ERROR_SUCCESS;
    case ENOENT: return PLAT_ERROR_FILE_NOT_FOUND;
    // Comes when a file stands where a folder is needed, as in "a.txt/b". A missing folder in the
    // middle of a path gives ENOENT and so reads as file not found.
    case ENOTDIR: return PLAT_ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return PLAT_ERROR_ACCESS_DENIED;
    case EBADF: return PLAT_ERROR_INVALID_HANDLE;
    case ENOMEM: return PLAT_ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return PLAT_ERROR_TOO_MANY_OPEN_FILES;
    // PlatCopyFile tests for this code and turns it into PLAT_ERROR_FILE_EXISTS, so the two must
    // change together.
    case EEXIST: return PLAT_ERROR_ALREADY_EXISTS;
    case EINVAL: return PLAT_ERROR_INVALID_PARAMETER;
    case ENOSPC: return PLAT_ERROR_DISK_FULL;
    case EFBIG: return PLAT_ERROR_DISK_FULL;  // past the file-size limit: no more room either
    case ENAMETOOLONG: return PLAT_ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return PLAT_ERROR_DIR_NOT_EMPTY;
    case EXDEV: return PLAT_ERROR_NOT_SAME_DEVICE;
    case EPIPE: return PLAT_ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return PLAT_ERROR_TIMEOUT;
    // Opening a folder for writing fails with EISDIR; PlatFileOpen sets the same code itself for a
    // folder opened for reading.
    case EISDIR: return PLAT_ERROR_ACCESS_DENIED;
    case EIO: return PLAT_ERROR_READ_FAULT;
    default: return PLAT_ERROR_INVALID_FUNCTION;
  }
}

// Call it directly after the failed call, since any library call in between may overwrite errno.
u32 PlatSetLastErrorFromErrno() {
  u32 code = PlatErrorFromErrno(errno);
  PlatSetLastError(code);
  return code;
}

// The result is a string literal, not to be freed. A code without a sentence gives null, which the
// caller must test before printing.
const char* PlatErrorMessage(u32 code) {
  switch (code) {
    case PLAT_ERROR_SUCCESS: return "The operation completed.";
    case PLAT_ERROR_INVALID_FUNCTION: return "The function is not valid here.";
    case PLAT_ERROR_FILE_NOT_FOUND: return "The file could not be found.";
    case PLAT_ERROR_PATH_NOT_FOUND: return "The path could not be found.";
    case PLAT_ERROR_TOO_MANY_OPEN_FILES: return "Too many files are open.";
    case PLAT_ERROR_ACCESS_DENIED: return "Access was refused.";
    case PLAT_ERROR_INVALID_HANDLE: return "The handle is not valid.";
    case PLAT_ERROR_NOT_ENOUGH_MEMORY: return "There is not enough memory to carry out the operation.";
    case PLAT_ERROR_INVALID_DATA: return "The data is not valid.";
    case PLAT_ERROR_OUTOFMEMORY: return "There is not enough storage to complete the operation.";
    case PLAT_ERROR_NOT_SAME_DEVICE: return "The file cannot be moved to another device.";
    case PLAT_ERROR_NO_MORE_FILES: return "There are no more files.";
    case PLAT_ERROR_WRITE_FAULT: return "The device could not be written.";
    case PLAT_ERROR_READ_FAULT: return "The device could not be read.";
    case PLAT_ERROR_SHARING_VIOLATION: return "The file is in use by another process.";
    case PLAT_ERROR_LOCK_VIOLATION: return "A part of the file is locked by another process.";
    case PLAT_ERROR_HANDLE_EOF: return "The end of the file was reached.";
    case PLAT_ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case PLAT_ERROR_FILE_EXISTS: return "The file exists.";
    case PLAT_ERROR_INVALID_PARAMETER: return "A parameter is not valid.";
    case PLAT_ERROR_BROKEN_PIPE: return "The pipe has been ended.";
    case PLAT_ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case PLAT_ERROR_INSUFFICIENT_BUFFER: return "The data area is too small.";
    case PLAT_ERROR_INVALID_NAME: return "The name is not valid.";
    case PLAT_ERROR_NEGATIVE_SEEK: return "The file pointer cannot be set before the start of the file.";
    case PLAT_ERROR_DIR_NOT_EMPTY: return "The folder is not empty.";
    case PLAT_ERROR_BAD_PATHNAME: return "The path is not valid.";
    case PLAT_ERROR_ALREADY_EXISTS: return "The file already exists.";
    case PLAT_ERROR_FILENAME_EXCED_RANGE: return "The name is too long.";
    case PLAT_ERROR_MORE_DATA: return "More data is available.";
    case PLAT_ERROR_WAIT_TIMEOUT: return "The wait timed out.";
    case PLAT_ERROR_NO_MORE_ITEMS: return "There are no more items.";
    case PLAT_ERROR_OPERATION_ABORTED: return "The operation was aborted.";
    case PLAT_ERROR_IO_INCOMPLETE: return "The input or output is not complete.";
    case PLAT_ERROR_IO_PENDING: return "The input or output is in progress.";
    case PLAT_ERROR_NOACCESS: return "The memory could not be accessed.";
    case PLAT_ERROR_CANTOPEN: return "The settings key could not be opened.";
    case PLAT_ERROR_CANTREAD: return "The settings key could not be read.";
    case PLAT_ERROR_CANTWRITE: return "The settings key could not be written.";
    case PLAT_ERROR_KEY_DELETED: return "The settings key has been deleted.";
    case PLAT_ERROR_SERVICE_DOES_NOT_EXIST: return "The service is not installed.";
    case PLAT_ERROR_NOT_FOUND: return "The element was not found.";
    case PLAT_ERROR_TIMEOUT: return "The operation timed out.";
    default: return nullptr;
  }
}
