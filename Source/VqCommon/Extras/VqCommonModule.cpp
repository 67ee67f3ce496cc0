/*
 * Publishes guild, item-save, kill-log, monster and transform functions as a constant table that
 * pairs an ordinal string with an untyped function address. The table holds no state of its own:
 * one accessor hands out its address, and the register call passes the same address to the
 * platform's module registry. A lookup by module name depends on that registration having run
 * first, while the accessor works without it.
 */
#include "VqCommon/Extras/VqCommonModule.h"

#include "VqCommon/DATATBLS/TransformTbls.h"
#include "VqCommon/Guilds/Guilds.h"
#include "VqCommon/Monsters/MonsterKillsLog.h"
#include "VqCommon/SaveLoad/saveload.h"

namespace {

// The function type is deduced, so rows of different signatures share one helper. The signature is
// lost in the result: whoever fetches an address must cast it back to the exact type before
// calling.
template <typename F>
void* Address(F* f) {
  // A static_cast cannot turn a function pointer into void*. The reinterpret_cast relies on a
  // platform where both have the same representation.
  return reinterpret_cast<void*>(f);
}

// The string is the key and rows are not in ordinal order, so a search must not assume sorting.
// Changing a listed function's parameters still compiles here, because the address is untyped, but
// breaks callers that cast to the old signature.
const PlatModuleExport kExports[] = {
    {"#11031", Address(&GuildCreate)},
    {"#11032", Address(&GuildFree)},
    {"#11035", Address(&GuildWriteImage)},
    {"#11033", Address(&GuildReadImagePart)},
    {"#11036", Address(&GuildWriteMembers)},
    {"#11034", Address(&GuildReadMembersPart)},
    {"#11037", Address(&GuildIsComplete)},
    {"#11082", Address(&GuildSetChanged)},
    {"#11083", Address(&GuildIsChanged)},
    {"#11084", Address(&GuildSetAnnounced)},
    {"#11085", Address(&GuildIsAnnounced)},
    {"#11038", Address(&GuildGetTag)},
    {"#11039", Address(&GuildGetName)},
    {"#11040", Address(&GuildGetText1)},
    {"#11042", Address(&GuildGetText2)},
    {"#11041", Address(&GuildSetText1)},
    {"#11043", Address(&GuildSetText2)},
    {"#11044", Address(&GuildGetMemberCount)},
    {"#11045", Address(&GuildGetEmblem)},
    {"#11046", Address(&GuildSetEmblem)},
    {"#11047", Address(&GuildGetExtra)},
    {"#11048", Address(&GuildGetFlags)},
    {"#11049", Address(&GuildGetExperience)},
    {"#11050", Address(&GuildSetExperience)},
    {"#11052", Address(&GuildGetNextLevelExperience)},
    {"#11051", Address(&GuildAddExperience)},
    {"#11080", Address(&GuildGetLevel)},
    {"#11081", Address(&GuildGetLevelValue)},
    {"#11053", Address(&GuildGetGold)},
    {"#11054", Address(&GuildSetGold)},
    {"#11055", Address(&GuildAddGold)},
    {"#11056", Address(&GuildTakeGold)},
    {"#11057", Address(&GuildGetStore1)},
    {"#11061", Address(&GuildGetStore2)},
    {"#11058", Address(&GuildSetStore1Id)},
    {"#11059", Address(&GuildGetStore1Id)},
    {"#11062", Address(&GuildSetStore2Id)},
    {"#11063", Address(&GuildGetStore2Id)},
    {"#11065", Address(&GuildSetStore3Id)},
    {"#11066", Address(&GuildGetStore3Id)},
    {"#11060", Address(&GuildGetStore1Data)},
    {"#11064", Address(&GuildGetStore2Data)},
    {"#11067", Address(&GuildPostAdd)},
    {"#11068", Address(&GuildPostGet)},
    {"#11069", Address(&GuildPostCopy)},
    {"#11070", Address(&GuildPostReceive)},
    {"#11071", Address(&GuildNextMember)},
    {"#11072", Address(&GuildFindMember)},
    {"#11078", Address(&GuildRemoveMember)},
    {"#11073", Address(&MemberGetInfo)},
    {"#11074", Address(&MemberSetInfo)},
    {"#11076", Address(&MemberGetRank)},
    {"#11077", Address(&MemberSetRank)},
    {"#11075", Address(&MemberGetClass)},
    {"#11079", Address(&GuildRankFromWord)},
    {"#11104", Address(&ItemSaveBuildRecord)},
    {"#11086", Address(&ItemSaveWriteInventory)},
    {"#11087", Address(&ItemSaveUnpackRecord)},
    {"#10957", Address(&KillLogMarkSeen)},
    {"#10958", Address(&KillLogAddKill)},
    {"#10959", Address(&KillLogGetKills)},
    {"#10960", Address(&KillLogIsSeen)},
    {"#10961", Address(&KillLogClear)},
    {"#10949", Address(&MonsterGetComponentByte)},
    {"#10629", Address(&TransformTableStub)},
};

// The row count is computed from the array, so adding or removing a row needs no second edit.
const PlatModuleTable kTable = {"VqCommon", kExports, sizeof(kExports) / sizeof(kExports[0])};

}  // namespace

// The table has static storage, so the pointer stays valid for the whole run and must not be
// freed.
const PlatModuleTable* VqCommonModuleTable() { return &kTable; }

// Passes a pointer to the static table, which outlives the registry's use of it.
void VqCommonModuleRegister() { PlatModuleRegister(&kTable); }
