// The front-end images, loaded at each launcher entry and freed at its end.
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "VqLaunch/Src/CharCreate.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"

// Every pointer starts null, is set by MenuResourcesLoad and goes back to null in
// MenuResourcesFree. Code that draws from it has to allow for a null image, since a file can be
// missing or have no path for this install.
MenuImages gMenuImages{};

namespace {

// An image by role: the classic path, and the expansion's variant (or, for
// an expansion-only image, its only path).
struct ImageRow {
  // A pointer to member, so one loop can fill or free any field of gMenuImages; the order of the
  // rows need not match the order of the fields.
  CelFile* MenuImages::*image;
  // Null marks an expansion-only image, which stays null when the expansion is not installed.
  const char* classic;
  // Null means the expansion has no variant of its own and the classic path serves both installs.
  const char* expansion;
};

#define UI "DATA\\GLOBAL\\UI\\"
// A row needs at least one path; with both null its image could never load. The UI prefix joins
// each name by literal concatenation, so it has to stay a plain string literal.
const ImageRow kImages[] = {
    {&MenuImages::logo, UI "FrontEnd\\quarno", nullptr},
    {&MenuImages::trademark, UI "FrontEnd\\trademark", UI "FrontEnd\\trademarkscreenEXP"},
    {&MenuImages::cursor, UI "CURSOR\\ohand", nullptr},
    {&MenuImages::titleName, UI "FrontEnd\\Vharune2", nullptr},
    {&MenuImages::logoBlackLeft, UI "FrontEnd\\VqlogoBlackLeft", nullptr},
    {&MenuImages::logoFireLeft, UI "FrontEnd\\VqlogoFireLeft", nullptr},
    {&MenuImages::logoBlackRight, UI "FrontEnd\\VqlogoBlackRight", nullptr},
    {&MenuImages::logoFireRight, UI "FrontEnd\\VqlogoFireRight", nullptr},
    {&MenuImages::titleBackground, UI "FrontEnd\\TitleScreen", UI "FrontEnd\\gameselectscreenEXP"},
    {&MenuImages::creditsBackground, UI "CharSelect\\creditsbckg", UI "CharSelect\\creditsbckgexpand"},
    {&MenuImages::termsBackground, UI "FrontEnd\\TermsofUseBckg", nullptr},
    {&MenuImages::charSelectBackground, UI "CharSelect\\charselectbckg", nullptr},
    {&MenuImages::realmBackground, UI "FrontEnd\\realmbckg", nullptr},
    {&MenuImages::tcpIpBackground, UI "FrontEnd\\tcpipbckg", UI "FrontEnd\\tcpipscreen"},
    {&MenuImages::downloadBackground, UI "FrontEnd\\downloadpatchbckg", nullptr},
    {&MenuImages::charSelectScreenExpansion, nullptr, UI "CharSelect\\characterselectscreenEXP"},
    {&MenuImages::wideButton, UI "FrontEnd\\WideButtonBlank", nullptr},
    {&MenuImages::wideButton2, UI "FrontEnd\\WideButtonBlank02", nullptr},
    {&MenuImages::narrowButton, UI "FrontEnd\\NarrowButtonBlank", nullptr},
    {&MenuImages::mediumButton, UI "FrontEnd\\MediumButtonBlank", nullptr},
    {&MenuImages::shortButton, UI "CharSelect\\ShortButtonBlank", nullptr},
    {&MenuImages::threeWideButton, UI "FrontEnd\\3WideButtonBlank", nullptr},
    {&MenuImages::okCancelButton, UI "FrontEnd\\OkCancelButtonBlank", nullptr},
    {&MenuImages::cancelButton, UI "FrontEnd\\CancelButtonBlank", nullptr},
    {&MenuImages::realmSelectButton, nullptr, UI "CharSelect\\Realmselectbutton"},
    {&MenuImages::tallButton, nullptr, UI "CharSelect\\TallButtonBlank"},
    {&MenuImages::gatewayButton, UI "FrontEnd\\NarrowButtonBlank02", UI "CharSelect\\RealmSelectbuttonthin"},
    {&MenuImages::gatewayListBox, UI "FrontEnd\\GWListBox", nullptr},
    {&MenuImages::textBox2, UI "FrontEnd\\textbox2", nullptr},
    {&MenuImages::difficultyLevels, UI "CharSelect\\DifficultyLevels", nullptr},
    {&MenuImages::cinematicsSelection, UI "FrontEnd\\CinematicsSelection", nullptr},
    {&MenuImages::cinematicsSelectionExpansion, nullptr, UI "FrontEnd\\CinematicsSelectionEXP"},
    {&MenuImages::charSelectBox, UI "CharSelect\\charselectbox", nullptr},
    {&MenuImages::charSelectBoxGrey, UI "CharSelect\\charselectboxgrey", nullptr},
    {&MenuImages::createNewCharImage, UI "CharSelect\\CreateNewCharImage", nullptr},
    {&MenuImages::selectCharArrows, UI "CharSelect\\selectchararrows", nullptr},
    {&MenuImages::password, UI "CharSelect\\password", nullptr},
    {&MenuImages::joinGameScrollBars, UI "FRONTEND\\joingamescrollbars", nullptr},
    {&MenuImages::ipAddressBox, UI "FrontEnd\\IPAddressBox", nullptr},
    {&MenuImages::downloadBall, UI "FrontEnd\\downloadpatchball2", nullptr},
    {&MenuImages::editTextBoxWide, UI "FrontEnd\\EditTextBoxWide", nullptr},
    {&MenuImages::currentGateway, UI "FrontEnd\\CurRealm", UI "CharSelect\\Realmselect"},
    {&MenuImages::popUpOk, UI "FrontEnd\\PopUpOK", nullptr},
    {&MenuImages::popUp340x224, UI "FrontEnd\\PopUp_340x224", nullptr},
    {&MenuImages::popUpWide, UI "FrontEnd\\PopUpWide", nullptr},
    {&MenuImages::popUpLargest, UI "FrontEnd\\PopUpLargest", nullptr},
    {&MenuImages::tileableDialog, UI "FrontEnd\\TileableDialog", nullptr},
    {&MenuImages::popUpOk2, UI "FrontEnd\\PopUpOK2", nullptr},
    {&MenuImages::popUpOkCancel, UI "FrontEnd\\PopUpOKCancel", nullptr},
    {&MenuImages::popUpOkCancel2, UI "FrontEnd\\PopUpOKCancel2", nullptr},
};
#undef UI
// Stops the build when a field is added without a row, or a row without a field. It compares
// counts only, so each row must still name a different field, and MenuImages must hold nothing but
// CelFile pointers.
static_assert(sizeof(kImages) / sizeof(kImages[0]) == sizeof(MenuImages) / sizeof(CelFile*));

}  // namespace

// Overwrites each pointer without freeing what it held, so a second load needs a MenuResourcesFree
// before it.
void MenuResourcesLoad() {
  const bool expansion = SysIsExpansionInstalled();
  for (const ImageRow& row : kImages) {
    // With the expansion, trademark takes trademarkscreenEXP while logo, which has no variant,
    // falls back to quarno. Without it, tallButton gets a null path.
    const char* path = expansion && row.expansion ? row.expansion : row.classic;
    CelFile*& image = gMenuImages.*row.image;
    image = path ? VqWinLoadCelFile(path, 0) : nullptr;
    // Only a path that was tried and failed is logged; a null path is normal for an expansion-only
    // image. Loading carries on with the next row either way.
    if (path && !image) LogPrintf("Launcher: the image %s is missing; its controls are drawn without it.", path);
  }
}

void MenuResourcesFree() {
  CharacterCreateImagesFree();
  for (const ImageRow& row : kImages) {
    CelFile*& image = gMenuImages.*row.image;
    // Images that were never loaded, or failed to load, reach this call as null.
    VqWinFreeCelFile(image);
    // The reference writes through to gMenuImages, so no field keeps a pointer to a freed image
    // and the next load starts from nulls.
    image = nullptr;
  }
}
