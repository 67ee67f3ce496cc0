// Files, folders and paths of the base library. Paths are game paths ("\").
#pragma once

#include "Platform/PlatTypes.h"

// Core-library file settings at start-up.
void FileSystemStart(u32 direct, u32 seekOrder);
u32 FileGetDirectAccess();

bool FileCreateDirectoryTree(const char* path);
bool SysAppendBackslash(char* path, u32 size);
bool SysGetProgramFolder(char* out, u32 size);
bool SysGetInstallPath(char* out, u32 size);
bool SysGetMakerAppDataPath(char* out, u32 size);
bool SysGetKnownSaveFolder(char* out, u32 size);
bool SysGetUserSaveRoot(char* out, u32 size);
u32 SysMoveTree(const char* from, const char* to);
bool SysGetSavePath(char* out, u32 size);
bool SysIsExpansionInstalled();
