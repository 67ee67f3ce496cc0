// The character creation screen: the classes as figures round a fire, the
// name and its rules, the hardcore, expansion and ladder boxes, and the new
// character written as a save or made on the realm.
#pragma once

#include "Platform/PlatTypes.h"

struct ControlRecord;
struct MSGPARAMS;

// CharacterFlags bits the screen's boxes set.
enum : u16 { CREATE_FLAG_REALM = 1u << 1, CREATE_FLAG_HARDCORE = 1u << 2, CREATE_FLAG_EXPANSION = 1u << 5,
             CREATE_FLAG_LADDER = 1u << 6 };
// Below this many free bytes in the save folder no character is made.
inline constexpr u64 CREATE_MIN_FREE_BYTES = 5000;

void CharacterCreateOpen();
// The figure's click: 0 refuses it (a figure is still moving).
u32 ClassFigureEvent(ControlRecord* control, MSGPARAMS* message);
// The figure's hover (lparam 1 entering, 0 leaving).
u32 ClassFigureHoverAction(ControlRecord* control, MSGPARAMS* message);
void ClassFigureHover(u32 entering, i32 characterClass, u16 nameString, u16 descriptionString);
// The edit box's filter and its rule after every change.
u32 CharacterNameFilter(ControlRecord* edit, i32 position, u8* character);
bool CharacterNameValid(const char16_t* name);
void CharacterNameValidate();
void CharacterCreateAccept();
void CharacterCreate();
void HardcoreConfirmed();
void RealmCharacterCreate();
// The save of the name exists in the save folder.
bool SaveFileExists(const char* name);

// The screen's state, for its rules and their tests.
i32 CharacterCreateSelectedClass();
i32 CharacterCreateShownClass();
u16 CharacterCreateFlags();
ControlRecord* CharacterCreateFigure(i32 characterClass);
ControlRecord* CharacterCreateNameEdit();
ControlRecord* CharacterCreateOkButton();
// Whether hardcore may be ticked: clear at the start of the process, set for
// good by the first of the events that allow it.
bool LaunchHardcoreAllowed();
void LaunchAllowHardcore();
// The creation images (loaded on the screen's first opening) freed with the
// other front-end images.
void CharacterCreateImagesFree();

// The control table's actions.
u32 CharacterCreateBackAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterCreateOkAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterCreateHardcoreAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterCreateExpansionAction(ControlRecord* control, MSGPARAMS* message);
u32 CharacterCreateLadderAction(ControlRecord* control, MSGPARAMS* message);
void CharacterCreateNameEnter(const char16_t* text);
void CharacterCreateNameChanged(void* unused);

// The images the rows point at; a class's five clip rows.
struct CelFile;
struct AnimImageStateRow;
const AnimImageStateRow* CharacterCreateClipRows(u32 characterClass);
struct CharacterCreateImages {
  CelFile* background;
  CelFile* fire;
  CelFile* textBox;
  CelFile* clickBox;
  CelFile* greyBox;
  CelFile* button;
  CelFile* clips[7][5];
  CelFile* overlays[7][5];
};
extern CharacterCreateImages gCreateImages;
