// The program's folders on the host. Per-user folders follow the XDG base
// directories; one persistent root (a setting or a test) can hold them all.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

enum PlatFolder {
  PLAT_FOLDER_CONFIG,   // settings and the registry store
  PLAT_FOLDER_DATA,     // per-user data (stands for the Saved Games and documents roots)
  PLAT_FOLDER_SAVE,     // character saves and key files
  PLAT_FOLDER_STATE,    // logs and crash reports
  PLAT_FOLDER_EXE,      // the folder of the running executable
  PLAT_FOLDER_INSTALL,  // the folder holding the data archives
  PLAT_FOLDER_HOME,     // the user's home
  PLAT_FOLDER_TEMP,     // temporary files
};

// The host path of a folder, without a trailing slash. Folders are not created here.
std::string PlatGetFolder(PlatFolder folder);
bool PlatGetFolder(PlatFolder folder, char* out, std::size_t outSize);

// Points every persistent folder (config, data, save, state and the machine
// store) below one root; an empty root restores the XDG folders. The variable
// VHARUNE2_ROOT in the environment does the same at start-up.
void PlatSetPersistentRoot(const char* root);
std::string PlatGetPersistentRoot();

// The install folder defaults to the executable's; VHARUNE2_INSTALL_DIR or this
// call names another (empty restores the default).
void PlatSetInstallFolder(const char* folder);
