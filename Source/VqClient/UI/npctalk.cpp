// Townspeople's talk and the quest speeches the server asks for: the talk
// table and its gossip roll, the topics dialog, the prompt, the chaining of
// speeches, the said list, the greetings and the news flags.
#include "VqClient/UI/npctalk.h"

#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Runs an NPC's conversation as dialogs and speeches that hand over to one another through
// callbacks. A topic, an introduction or a gossip line starts a speech, and
// NpcTalkOnTopicSpeechDone then goes on to a waiting speech or opens the topics again. Quest
// speeches that have a follow-up end in NpcTalkOnQuestSpeechDone, which chains them, opens the
// menu or ends the interaction. The menu's interaction record holds the shared state, above all
// the talking flag, which is set before a topics dialog closes for a speech. The rows kept here
// remember gossip picks, greetings and news between conversations.
constexpr NpcTalkEntry A(u16 id) { return {id, 0, 0, 0, NPC_ANY_CLASS}; }
constexpr NpcTalkEntry P(u16 id, i32 playerClass) { return {id, 0, 0, 0, playerClass}; }
// Takes the quest before the state, while NpcTalkEntry stores the state first, so the two change
// places here. Q(39, 4, 1) can be rolled as gossip only while bit 0 of quest 4 is set, Q(23, 6, 0)
// only while that bit of quest 6 is clear.
constexpr NpcTalkEntry Q(u16 id, i32 quest, i32 state) { return {id, 1, state, quest, NPC_ANY_CLASS}; }

// Position carries meaning in these arrays: entry 0 is the general introduction, entry 1 the
// introduction for one class where it names one, and gossip is rolled from entry 2 on. Entry 1
// stays out of the roll either way, as in k246, which just repeats 666 there.
constexpr NpcTalkEntry k148[] = {A(11), P(12, 1), P(13, 1), A(14), A(15), A(16), A(17),
                                 A(18), A(19),    A(20),    A(21), A(22), Q(23, 6, 0)};
constexpr NpcTalkEntry k154[] = {A(36), P(37, 4), P(38, 4), Q(39, 4, 1), A(40), A(41), A(42), A(43), A(44)};
constexpr NpcTalkEntry k146[] = {A(54), A(54), A(54), A(55), A(56), A(57), A(58)};
constexpr NpcTalkEntry k147[] = {A(45), P(46, 2), P(47, 2), Q(48, 4, 0), A(49), A(50), A(51), Q(52, 6, 0), A(53)};
constexpr NpcTalkEntry k150[] = {A(24), P(25, 0), P(26, 0), Q(27, 4, 0), Q(28, 7, 0), A(29),
                                 Q(30, 3, 0), A(31), A(32), A(33), A(34), A(35)};
constexpr NpcTalkEntry k155[] = {A(0), P(1, 3), P(2, 3), Q(3, 4, 1), A(4), A(5),
                                 A(6), A(7),    A(8),    Q(9, 6, 0), Q(10, 4, 0)};
constexpr NpcTalkEntry k175[] = {A(215), A(216), A(216), A(217), Q(218, 11, 0), A(219), A(220)};
constexpr NpcTalkEntry k176[] = {A(221), A(221), A(222), A(223), Q(224, 11, 0),
                                 A(225), A(226), A(227), A(228), A(229)};
constexpr NpcTalkEntry k177[] = {A(285), P(286, 1), P(287, 1), A(288), A(289), Q(290, 13, 0),
                                 A(291), A(292), A(293), Q(294, 14, 0), Q(295, 11, 0), A(296)};
constexpr NpcTalkEntry k199[] = {A(203), P(204, 2), P(205, 2), A(206), A(207), Q(208, 11, 0),
                                 Q(209, 9, 0), Q(210, 11, 0), A(211), A(212), A(213), A(214)};
constexpr NpcTalkEntry k200[] = {A(230), P(231, 4), P(232, 4), Q(233, 11, 0), A(234), A(235),
                                 A(236), A(237), Q(238, 11, 0), A(239), A(240)};
constexpr NpcTalkEntry k198[] = {A(190), A(190), A(191), Q(192, 11, 0), A(193), A(194), A(195),
                                 A(196), A(197), A(198), Q(199, 14, 0), A(200), A(201), A(202)};
constexpr NpcTalkEntry k201[] = {A(253), A(253), Q(255, 9, 0), Q(256, 9, 0), A(257),
                                 Q(258, 11, 0), A(259), A(260), Q(261, 14, 0), A(262)};
constexpr NpcTalkEntry k202[] = {A(274), A(274), A(275), A(276), A(277), A(278),
                                 Q(279, 11, 0), A(280), A(281), A(282), Q(283, 11, 0), A(284)};
constexpr NpcTalkEntry k178[] = {A(263), P(264, 3), P(265, 3), A(266), Q(267, 11, 0), A(268),
                                 A(269), A(270), A(271), A(272), A(273)};
constexpr NpcTalkEntry k210[] = {A(241), P(242, 0), P(243, 0), Q(244, 11, 0), A(245), Q(246, 14, 0),
                                 A(247), A(248), A(249), A(250), A(251), A(252)};
constexpr NpcTalkEntry k244[] = {A(297), A(297), A(297), A(298), A(299), A(300), A(301)};
constexpr NpcTalkEntry k245[] = {A(458), A(458), A(459), A(460), A(461), A(462), A(463), A(464)};
constexpr NpcTalkEntry k246[] = {A(666), A(666), A(667)};
constexpr NpcTalkEntry k251[] = {A(664), A(664), A(665)};
constexpr NpcTalkEntry k252[] = {A(490), P(491, 0), P(492, 0), A(493), A(494), A(495), A(496), A(497), A(498)};
constexpr NpcTalkEntry k253[] = {A(465), P(466, 1), P(467, 1), Q(468, 22, 0), A(469), A(470),
                                 A(471), A(472), A(473), A(474), A(475), Q(476, 32, 1)};
constexpr NpcTalkEntry k254[] = {A(501), P(502, 2), P(503, 2), A(504), A(505), A(506),
                                 A(508), A(509), A(510), A(511), A(512)};
constexpr NpcTalkEntry k255[] = {A(514), P(515, 3), P(516, 3), A(518), A(519), A(520),
                                 Q(521, 22, 0), A(522), A(523), A(524), A(525), A(526)};
constexpr NpcTalkEntry k264[] = {A(478), P(479, 4), P(480, 4), A(481), A(482), A(483),
                                 A(484), A(485), A(486), A(487), A(488)};
constexpr NpcTalkEntry k297[] = {A(453), A(453), A(454), A(455), A(456), A(457)};
constexpr NpcTalkEntry k511[] = {A(20025), P(20026, 0), P(20027, 0), P(20028, 0), A(20029), A(20030),
                                 A(20031), A(20032),    A(20033),    A(20034),    A(20035), A(20036)};
constexpr NpcTalkEntry k512[] = {A(20014), A(20014), A(20015), A(20016), A(20017), A(20018),
                                 A(20019), A(20020), A(20021), A(20022), A(20023), A(20024)};
// Class 4's introduction stands last, at index 15, because entry 1 already belongs to class 1.
// NpcTalkOnIntroduction names that index, so adding or removing an entry before it means changing
// the number there; k514 (index 11) and k515 (index 10) work the same way.
constexpr NpcTalkEntry k513[] = {A(20037), P(20038, 1), P(20040, 1), P(20041, 4), A(20042), A(20043),
                                 A(20044), A(20045),    A(20046),    A(20047),    A(20048), A(20049),
                                 A(20050), A(20051),    A(20052),    P(20039, 4)};
constexpr NpcTalkEntry k514[] = {A(20053), P(20054, 6), P(20056, 6), P(20057, 2), A(20058), A(20059),
                                 A(20060), A(20061),    A(20062),    A(20063),    A(20064), P(20055, 2)};
constexpr NpcTalkEntry k515[] = {A(20065), P(20067, 5), P(20068, 3), P(20069, 5), A(20070), A(20071),
                                 A(20072), A(20073),    A(20074),    A(20075),    P(20066, 3)};
constexpr NpcTalkEntry k520[] = {A(20003), A(20003), A(20004), A(20005), A(20006), A(20007),
                                 A(20008), A(20009), A(20010), A(20011), A(20012), A(20013)};

struct RowDef {
  i32 npcClass;
  const NpcTalkEntry* entries;
  i32 count;
  u8 noIntro;
};
// The count is deduced from the array's type, so a row cannot disagree with the length of its
// entries.
template <std::size_t N>
constexpr RowDef R(i32 cls, const NpcTalkEntry (&e)[N], u8 noIntro = 0) {
  return {cls, e, static_cast<i32>(N), noIntro};
}
// A row with null entries and a count of 0; SpeakEntry tests the count before it indexes.
constexpr RowDef None(i32 cls) { return {cls, nullptr, 0, 0}; }

// Row 0, class 148, doubles as the fallback of NpcTalkFindRow and TalkRow, so it matters which row
// stands first. Classes may share an array, as 512, 527 and 537 share k512, yet their rows keep
// separate picks and flags.
constexpr RowDef kRows[NPC_TALK_ROWS] = {
    R(148, k148),    R(154, k154),    R(146, k146, 1), R(147, k147),    R(150, k150),    R(155, k155),
    None(331),       None(266),       None(408),       R(175, k175, 1), R(176, k176, 1), R(177, k177),
    R(199, k199),    R(200, k200),    R(198, k198),    R(201, k201),    R(202, k202),    R(178, k178),
    R(210, k210),    R(265, k146, 1), R(244, k244, 1), R(245, k245),    R(246, k246),    R(251, k251),
    R(252, k252),    R(253, k253),    R(254, k254),    R(255, k255),    R(406, k178),    R(257, k178),
    R(264, k264),    R(297, k297),    R(367, k251),    R(405, k251),    R(257, k251),    R(511, k511),
    R(512, k512),    R(513, k513),    R(514, k514),    R(515, k515),    R(521, k251),    R(520, k520),
    R(527, k512),    R(537, k512),    R(538, k512),    R(539, k512),
};

// Matched on the finished speech alone: 123 and 125 both lead to 126, ahead of the text list and
// without a look at the said list. A pair leading back to an earlier speech would make the quest
// speeches repeat without end.
constexpr NpcSpeechChain kChains[] = {{265, 123, 126}, {265, 125, 126}};

constexpr u16 kTalkTitle = 3381, kIntroduction = 3399, kGossip = 3395, kBack = 3400, kLeave = 4142;
constexpr u16 kSpecialTopic201 = 3392, kSpecialTopicBox = 2231;
constexpr u16 kSpeech201 = 254, kSpeechBox = 338;
constexpr u16 kPrompts[] = {3386, 3387, 3388, 3389, 3390};
constexpr u8 kMsgSpeech = 0x31, kMsgNews = 0x4D;
constexpr u32 kStepSound = 1;
constexpr u32 kUnitFlagTalked = 0x2;
constexpr u32 kBoxCode = 0x20786F62;  // "box "

NpcTalkRow gRows[NPC_TALK_ROWS];
bool gRowsMade = false;

// Copies the constant definitions into the mutable table on first use. Rows start with pick 2, the
// first gossip entry, and with a greeting pending; later calls must not refill them, or picks and
// flags would be lost.
NpcTalkRow* Rows() {
  if (!gRowsMade) {
    for (u32 i = 0; i < NPC_TALK_ROWS; ++i)
      gRows[i] = {kRows[i].npcClass, kRows[i].entries, kRows[i].count, 2, 0, 0, kRows[i].noIntro, 1};
    gRowsMade = true;
  }
  return gRows;
}

NpcInteraction& Rec() { return *NpcMenuShopRecord(); }
Unit* Npc() { return NpcMenuGetNpc(); }
// The talk row of the interaction (row 0 for an index out of the table).
NpcTalkRow& TalkRow() {
  const i32 i = Rec().talkRowIndex;
  return Rows()[i >= 0 && i < static_cast<i32>(NPC_TALK_ROWS) ? i : 0];
}
// Without a player the result is -1, which equals no entry's class, so class lines drop out while
// those for NPC_ANY_CLASS still pass.
i32 PlayerClass() {
  Unit* p = GetPlayerUnit();
  return p ? static_cast<i32>(p->dwClassId) : -1;
}
// Draws from the player unit's own seed. An empty range or a missing player gives 0, which the
// gossip roll rejects and the prompt takes as its first text.
u32 Roll(i32 n) {
  Unit* p = GetPlayerUnit();
  if (n < 1 || !p) return 0;
  return SeedRoll(&p->tSeed, n);
}
// A missing record reads as a clear bit, so entries wanting state 0 pass and those wanting 1 fail.
bool QuestBit(QuestRecord* record, i32 quest, i32 bit) {
  return record && QUESTRECORDGetQuestState(record, quest, bit) != 0;
}
void Sound(u32 row) { SoundPlayAtUnit(static_cast<i32>(row), nullptr, 0, 0, 0); }
void SendSpeech(u16 speech) { SendCmdDD(kMsgSpeech, Rec().npcId, speech); }

// "talk speech ID" for the report hook.
void ReportSpeech(u16 speech) {
  char line[32];
  std::snprintf(line, sizeof(line), "talk speech %u", speech);
  NpcMenuReportLine(line);
}

// Ends the conversation without opening another dialog: state, selection and interaction are
// cleared before the menu's UI state is switched off. It needs no NPC unit, only the id in the
// record, so it also serves when the unit has gone.
void EndQuietly() {
  NpcMenuSetState(NPC_STATE_NONE);
  InvResetSelection();
  NpcMenuEndInteraction(Rec().npcId);
  SetUIState(UIStateNpcMenu, 1, 0);
}

// Holds back one line, because NpcTalkOpenTopics adds the Back line at the end without testing for
// room.
bool TopicsFit(const UIDialog* d) { return d->lineCount < static_cast<i32>(DIALOG_LINES) - 1; }

bool CarriesBox() {
  Unit* p = GetPlayerUnit();
  for (Unit* it = p && p->pInventory ? INVENTORYGetFirstItem(p->pInventory) : nullptr; it;
       it = INVENTORYGetNextItem(it))
    if (ITEMSGetCode(it) == kBoxCode) return true;
  return false;
}

// Plays one entry of the current row. With useGossipPick the index passed in is replaced by the
// row's pick, read only after a first roll has had its chance to change it.
i32 SpeakEntry(i32 index, bool useGossipPick) {
  Unit* npc = Npc();
  if (!npc) {
    EndQuietly();
    return 1;
  }
  NpcInteraction& r = Rec();
  NpcTalkRow& row = TalkRow();
  // Must come before the dialog closes: NpcTalkOnTopicsBack and NpcTalkOnTopicsClosed do nothing
  // while talking is set, so closing for a speech cannot be taken for the player leaving.
  r.talking = 1;
  TextSetSpeechEndCallback(NpcTalkOnTopicSpeechDone, nullptr);
  NpcMenuCloseDialog(&r.topicsDialog);
  // Marks the row as heard, which makes NpcTalkOnLeaveTown roll it a new gossip pick.
  row.talked = 1;
  if (!r.talkRolled) NpcTalkRollAll();
  if (useGossipPick) index = row.gossipPick;
  // Rows made by None() end here, before the modulo would divide by zero. No speech will start, so
  // the flag and the callback set above are taken back.
  if (row.entryCount <= 0) {
    r.talking = 0;
    TextSetSpeechEndCallback(nullptr, nullptr);
    return 1;
  }
  const NpcTalkEntry& entry = row.entries[index % row.entryCount];
  TextStartNpcSpeech(npc, entry.speechId, 0);
  ReportSpeech(entry.speechId);
  return 1;
}

// Follows SpeakEntry with a fixed speech in place of a table entry, and leaves the row's talked
// flag alone, so hearing it causes no new gossip roll.
i32 SpecialTopic(u16 speech) {
  Unit* npc = Npc();
  if (!npc) return 1;
  NpcInteraction& r = Rec();
  r.talking = 1;
  TextSetSpeechEndCallback(NpcTalkOnTopicSpeechDone, nullptr);
  NpcMenuCloseDialog(&r.topicsDialog);
  TextStartNpcSpeech(npc, speech, 0);
  ReportSpeech(speech);
  return 1;
}
i32 OnSpecialTopic201() { return SpecialTopic(kSpeech201); }
i32 OnSpecialTopicBox() { return SpecialTopic(kSpeechBox); }

// The name shown as the prompt's title, through the client's character table.
void PromptTitle(Unit* npc, char16_t* out, u32 size) {
  // The monster's own name wins; the statistics record's string is looked up only when that name
  // is missing or empty.
  const char16_t* name = u"";
  if (npc->uTypeData) {
    const auto* data = static_cast<const MonsterData*>(npc->uTypeData);
    if (data->wszName && data->wszName[0]) name = data->wszName;
  }
  if (!name[0])
    if (const MonStatsRecord* row = DataTablesGetMonStatsRecord(npc->dwClassId)) name = StringTableGetString(row->wNameStr);
  u32 n = 0;
  // Stops one short of size to leave room for the terminator, so a longer name is cut. The
  // terminator is written in any case, so size must be at least 1.
  for (; name && name[n] && n + 1 < size; ++n) {
    char16_t c = name[n];
    // Plain capitals go down and accented small letters go up, by their Windows-1252 codes: A
    // (0x41) becomes 0x61, while 0xE9 becomes 0xC9. 0xF7 is the division sign, which has no case,
    // and 0x9A, 0x9C and 0xFF lie outside the regular offset of 0x20.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    else if (c == 0x9A) c = 0x8A;
    else if (c == 0x9C) c = 0x8C;
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<char16_t>(c - 0x20);
    else if (c == 0xFF) c = 0x9F;
    out[n] = c;
  }
  out[n] = 0;
}

void ShowPrompt() {
  NpcInteraction& r = Rec();
  if (r.promptDialog) {
    LogPrintf("NPC prompt asked for while one is open; the open one closes first");
    NpcMenuCloseDialog(&r.promptDialog);
  }
  Unit* npc = Npc();
  if (!npc) {
    NpcMenuClose();
    return;
  }
  if (!NpcMenuMakeRoom("prompt")) return;
  i32 x = 0, y = 0;
  NpcMenuDialogPosition(&x, &y);
  // Both callbacks are the refusal, so leaving the dialog by either one still reports the speech
  // to the server.
  UIDialog* d = DialogCreate(x, y, NpcTalkOnPromptDeclined, NpcTalkOnPromptDeclined, 0, 0, 1, 0, 0, 0, 1);
  r.promptDialog = d;
  if (!d) return;
  DialogSetSelectStyle(d, 1);
  char16_t title[DIALOG_LINE_CHARS] = {};
  PromptTitle(npc, title, DIALOG_LINE_CHARS);
  DialogAddLine(d, title, 21, 0, 4, 1, nullptr, 0);
  NpcMenuSetState(NPC_STATE_MENU);
  DialogAddLine(d, StringTableGetString(kPrompts[Roll(5) % 5]), 15, 0, 0, 1, NpcTalkOnPromptAccepted, 1);
  DialogAddLine(d, StringTableGetString(kLeave), 15, 0, 0, 1, NpcTalkOnPromptDeclined, 1);
  DialogSetSelection(d, 1);
}

// The NPC's voice of the kind at the controlled player; kind 2 is the
// greeting remembered and announced.
void PlayVoice(Unit* npc, i32 kind) {
  const i32 voice = NpcVoicePick(npc, kind);
  // With no voice for this kind nothing is silenced, and no news message goes out.
  if (voice <= 0) return;
  UnitSndStopMonsterSounds(npc);  // its own sounds give way to its voice
  Unit* control = GetControlUnit() ? GetControlUnit() : GetPlayerUnit();
  const SoundHandle handle = SoundPlayAtUnit(voice, control, 0, 0, 0);
  if (kind != 2) return;
  NpcInteraction& r = Rec();
  r.greetingPlaying = 1;
  r.greetingSound = static_cast<u32>(handle);
  SendCmdW(kMsgNews, static_cast<u16>(npc->dwClassId));
}

}  // namespace

NpcTalkRow* NpcTalkGetTable() { return Rows(); }
const NpcSpeechChain* NpcTalkGetChains(u32* count) {
  if (count) *count = static_cast<u32>(sizeof(kChains) / sizeof(kChains[0]));
  return kChains;
}

// 0 means both the first row and no row at all. NpcTalkPlayGreeting has to tell these apart and
// therefore searches for itself.
i32 NpcTalkFindRow(i32 npcClass) {
  for (u32 i = 0; i < NPC_TALK_ROWS; ++i)
    if (Rows()[i].npcClass == npcClass) return static_cast<i32>(i);
  return 0;
}

// Makes up to ten random tries for an entry that suits the player's class and quests. A draw of 0
// or 1 is an introduction and uses up a try: with the three entries of k246 only a draw of 2
// counts. It falls back on 2, also for empty rows.
void NpcTalkRollGossip(NpcTalkRow* row) {
  if (!row) return;
  const i32 cls = PlayerClass();
  for (u32 tries = 0; tries < 10; ++tries) {
    i32 pick = static_cast<i32>(Roll(row->entryCount));
    if (pick < 2 || pick >= row->entryCount) continue;
    const NpcTalkEntry& e = row->entries[pick];
    if (e.playerClass != cls && e.playerClass != NPC_ANY_CLASS) continue;
    if (e.needsQuest && (QuestBit(ClientGetQuestRecord(), e.questId, 0) ? 1 : 0) != e.wantedState) continue;
    if (row->npcClass == 201 && e.speechId == 255 && QuestBit(ClientGetGameQuestRecord(), 12, 13)) pick = 2;
    row->gossipPick = pick;
    return;
  }
  row->gossipPick = 2;
}

void NpcTalkRollAll() {
  for (u32 i = 0; i < NPC_TALK_ROWS; ++i) NpcTalkRollGossip(&Rows()[i]);
  Rec().talkRolled = 1;
}

// Looks for a fixed follow-up first, then for the first kind-0 id of the NPC's text list that is
// neither the finished speech nor already said. With ids 10, 11 and 12, 10 said and 11 just
// finished, the answer is 12.
u16 NpcTalkGetNextSpeech(u16 after) {
  for (const NpcSpeechChain& c : kChains)
    if (c.after == after) return c.next;
  TextList* list = TextGetNpcTextList();
  if (!list) return NPC_NO_SPEECH;
  const NpcInteraction& r = Rec();
  for (i32 i = 0;; ++i) {
    const u16 id = TextGetKind0Id(list, i);
    if (id == TEXT_NO_ID) return NPC_NO_SPEECH;
    if (id == after) continue;
    bool said = false;
    for (u16 k = 0; k < r.saidCount && k < NPC_TALK_SAID; ++k) said = said || r.saidList[k] == id;
    if (!said) return id;
  }
}

// Once NPC_TALK_SAID ids are stored, later ones are dropped rather than written past the array. An
// id marked twice takes two places.
void NpcTalkMarkSaid(u16 speech) {
  NpcInteraction& r = Rec();
  if (r.saidCount < NPC_TALK_SAID) r.saidList[r.saidCount++] = speech;
}

i32 NpcMenuOnTalk() {
  NpcInteraction& r = Rec();
  NpcMenuCloseDialog(&r.menuDialog);
  if (!Npc()) {
    EndQuietly();
    return 1;
  }
  NpcMenuSetState(NPC_STATE_MENU);
  NpcTalkOpenTopics(kTalkTitle, NpcTalkFindRow(r.npcClass));
  return 1;
}

// Builds the dialog line by line, and the order is part of the contract: NpcTalkOnTopicChosen
// works out the topic from the selected line. Without a text list only the title and Back appear.
void NpcTalkOpenTopics(u16 title, i32 rowIndex) {
  NpcInteraction& r = Rec();
  if (r.topicsDialog) {
    LogPrintf("NPC topics asked for while they are open; the open ones close first");
    NpcMenuCloseDialog(&r.topicsDialog);
  }
  if (!NpcMenuMakeRoom("topics")) return;
  i32 x = 0, y = 0;
  NpcMenuDialogPosition(&x, &y);
  UIDialog* d = DialogCreate(x, y, NpcTalkOnTopicsBack, NpcTalkOnTopicsClosed, 0, 0, 1, 0, 0, 0, 1);
  r.topicsDialog = d;
  if (!d) return;
  DialogSetSelectStyle(d, 1);
  DialogAddLine(d, StringTableGetString(title), 21, 0, 4, 1, nullptr, 0);
  if (TextList* list = TextGetNpcTextList()) {
    // Has to be stored before TalkRow() is read, and the line handlers find their row through it
    // later.
    r.talkRowIndex = rowIndex;
    const NpcTalkRow& row = TalkRow();
    if (!row.noIntro) {
      DialogAddLine(d, StringTableGetString(kIntroduction), 15, 0, 0, 1, NpcTalkOnIntroduction, 1);
      DialogAddLine(d, StringTableGetString(kGossip), 15, 0, 0, 1, NpcTalkOnGossip, 1);
    }
    const i32 topics = TextCountKind2Nodes(list);
    for (i32 i = 0; i < topics && TopicsFit(d); ++i)
      DialogAddLine(d, TextGetSpeechTitle(TextGetKind2Id(list, i)), 15, 0, 0, 1, NpcTalkOnTopicChosen, 1);
    const i32 cls = r.npcClass;
    // The special topics come after the list's own topics and have handlers of their own, so they
    // do not shift the numbering that NpcTalkOnTopicChosen relies on.
    if (cls == 201 && TopicsFit(d))
      DialogAddLine(d, StringTableGetString(kSpecialTopic201), 15, 0, 0, 1, OnSpecialTopic201, 1);
    if ((cls == 244 || cls == 245 || cls == 246 || cls == 265 || cls == 520) && CarriesBox() && TopicsFit(d))
      DialogAddLine(d, StringTableGetString(kSpecialTopicBox), 15, 0, 0, 1, OnSpecialTopicBox, 1);
  }
  DialogAddLine(d, StringTableGetString(kBack), 15, 0, 0, 1, NpcTalkOnTopicsBack, 1);
  char line[48];
  std::snprintf(line, sizeof(line), "talk topics %d", TextGetNpcTextList() ? TextCountKind2Nodes(TextGetNpcTextList()) : 0);
  NpcMenuReportLine(line);
}

i32 NpcTalkOnTopicChosen() {
  NpcInteraction& r = Rec();
  Unit* npc = Npc();
  if (!npc || !r.topicsDialog) return 1;
  const NpcTalkRow& row = TalkRow();
  const i32 index = DialogGetSelection(r.topicsDialog) - (row.noIntro ? 1 : 3);
  if (index < 0) return 1;
  TextList* list = TextGetNpcTextList();
  if (!list) {
    LogPrintf("NPC topic chosen without the NPC's text list; nothing plays");
    return 1;
  }
  // Kept in the record because the end callback looks for the follow-up of this id.
  r.topicSpeech = TextGetKind2Id(list, index);
  r.talking = 1;
  TextSetSpeechEndCallback(NpcTalkOnTopicSpeechDone, nullptr);
  NpcMenuCloseDialog(&r.topicsDialog);
  TextStartNpcSpeech(npc, r.topicSpeech, 0);
  ReportSpeech(r.topicSpeech);
  return 1;
}

i32 NpcTalkOnGossip() { return SpeakEntry(TalkRow().gossipPick, true); }

i32 NpcTalkOnIntroduction() {
  const NpcInteraction& r = Rec();
  const NpcTalkRow& row = TalkRow();
  const i32 cls = PlayerClass();
  i32 entry = 0;
  // These three rows hold a second class introduction at the end of their arrays; other rows can
  // have one only in entry 1. A class without its own line hears entry 0.
  if (r.npcClass == 513 && cls == 4) entry = 15;
  else if (r.npcClass == 514 && cls == 2) entry = 11;
  else if (r.npcClass == 515 && cls == 3) entry = 10;
  else if (row.entryCount > 1 && row.entries[1].playerClass == cls) entry = 1;
  return SpeakEntry(entry, false);
}

// Runs when a speech started from the topics ends. While talking is set and another speech waits,
// it starts that one and leaves the callback in place; otherwise the topics open again.
i32 NpcTalkOnTopicSpeechDone(void*, u32, u32) {
  NpcInteraction& r = Rec();
  Unit* npc = Npc();
  if (r.talking) {
    const u16 next = NpcTalkGetNextSpeech(r.topicSpeech);
    if (next != NPC_NO_SPEECH && npc) {
      r.topicSpeech = next;
      TextStartNpcSpeech(npc, next, 0);
      return 1;
    }
  }
  // Cleared before the topics reopen, since their Back and close handlers refuse to act while it
  // is set.
  r.talking = 0;
  TextSetSpeechEndCallback(nullptr, nullptr);
  NpcMenuSetState(NPC_STATE_MENU);
  NpcTalkOpenTopics(kTalkTitle, NpcTalkFindRow(r.npcClass));
  return 1;
}

// Goes one step back, to the NPC's menu, whereas NpcTalkOnTopicsClosed ends the whole interaction.
i32 NpcTalkOnTopicsBack() {
  NpcInteraction& r = Rec();
  if (r.talking) return 0;
  if (r.topicsDialog) {
    NpcMenuCloseDialog(&r.topicsDialog);
    Sound(kStepSound);
    NpcMenuOpen();
  }
  return 1;
}

i32 NpcTalkOnTopicsClosed() {
  NpcInteraction& r = Rec();
  if (r.talking) return 0;
  NpcMenuCloseDialog(&r.topicsDialog);
  NpcMenuClose();
  return 1;
}

// Plays the speech without asking. The NPC is made active before the record is filled, and the
// speech is marked as said and reported to the server as it starts, not when it ends.
void NpcTalkStartForced(Unit* npc, u16 speech) {
  if (!npc) return;
  UICloseAllPanels(0, 0);
  NpcMenuMakeActive(npc);
  NpcInteraction& r = Rec();
  r.currentSpeech = speech;
  r.talking = 1;
  TextSetSpeechEndCallback(NpcTalkOnQuestSpeechDone, nullptr);
  NpcTalkMarkSaid(speech);
  r.nextSpeech = NpcTalkGetNextSpeech(speech);
  SendSpeech(speech);
  TextStartNpcSpeech(npc, speech, 1);
}

// Offers the speech that currentSpeech already holds; this function does not set it, so it must be
// in the record by the time the follow-up is looked up.
void NpcTalkOpenWithPrompt(Unit* npc) {
  ClientResetMouseState();
  if (!npc) {
    NpcMenuClose();
    return;
  }
  NpcInteraction& r = Rec();
  // A live interaction is only ended here; no prompt opens for the new NPC in this call.
  if (r.npcValid && Npc()) {
    LogPrintf("NPC prompt asked for during another interaction; that one ends first");
    NpcMenuClose();
    return;
  }
  NpcMenuSetState(NPC_STATE_MENU);
  r.pendingKind = 0;
  UICloseAllPanels(0, 0);
  ClientResetMouseState();
  NpcMenuMakeActive(npc);
  npc->dwFlags &= ~kUnitFlagTalked;
  r.nextSpeech = NpcTalkGetNextSpeech(r.currentSpeech);
  if (!GetUIState(UIStateNpcMenu) && !SetUIState(UIStateNpcMenu, 2, 0)) {
    NpcMenuClose();
    return;
  }
  ShowPrompt();
  NpcTalkRow& row = Rows()[NpcTalkFindRow(static_cast<i32>(npc->dwClassId))];
  // One greeting per stay in town: the flag comes back in NpcTalkOnLeaveTown.
  if (row.greetingPending) {
    PlayVoice(npc, 1);
    row.greetingPending = 0;
  }
}

i32 NpcTalkOnPromptAccepted() {
  NpcInteraction& r = Rec();
  NpcMenuCloseDialog(&r.promptDialog);
  Unit* npc = Npc();
  if (!npc) {
    EndQuietly();
    return 1;
  }
  // A last speech gets no end callback here, so nothing chains after it. With a follow-up, talking
  // and the callback are set before the speech starts.
  if (r.nextSpeech == NPC_NO_SPEECH) {
    NpcMenuSetState(NPC_STATE_NONE);
  } else {
    r.talking = 1;
    TextSetSpeechEndCallback(NpcTalkOnQuestSpeechDone, nullptr);
  }
  NpcTalkMarkSaid(r.currentSpeech);
  SendSpeech(r.currentSpeech);
  TextStartNpcSpeech(npc, r.currentSpeech, 0);
  return 1;
}

// The server hears of the speech even when it is refused, but it is not marked as said, so it can
// still be found as a follow-up.
i32 NpcTalkOnPromptDeclined() {
  NpcInteraction& r = Rec();
  NpcMenuCloseDialog(&r.promptDialog);
  SendSpeech(r.currentSpeech);
  EndQuietly();
  return 1;
}

// Decides what follows a quest speech: the next waiting speech, the NPC's menu, or the end. The
// return is 1 when the conversation goes on and 0 when it stops.
i32 NpcTalkOnQuestSpeechDone(void*, u32 skipped, u32 byClick) {
  NpcInteraction& r = Rec();
  r.nextSpeech = NpcTalkGetNextSpeech(r.currentSpeech);
  if (r.currentSpeech == 593) Sound(241);
  else if (r.currentSpeech == 538) Sound(237);
  Unit* npc = Npc();
  // Talking was switched off meanwhile, so the callback is only taken down; nothing is chained or
  // opened.
  if (!r.talking) {
    TextSetSpeechEndCallback(nullptr, nullptr);
    r.currentSpeech = NPC_NO_SPEECH;
    if (!npc) NpcMenuClose();
    return 0;
  }
  // The new speech is marked and sent before its own follow-up is looked up, keeping the record in
  // step with what is playing.
  if (r.nextSpeech != NPC_NO_SPEECH && npc) {
    r.currentSpeech = r.nextSpeech;
    NpcTalkMarkSaid(r.currentSpeech);
    SendSpeech(r.currentSpeech);
    r.nextSpeech = NpcTalkGetNextSpeech(r.currentSpeech);
    TextStartNpcSpeech(npc, r.currentSpeech, 1);
    return 1;
  }
  r.talking = 0;
  TextSetSpeechEndCallback(nullptr, nullptr);
  const i32 cls = npc ? static_cast<i32>(npc->dwClassId) : -1;
  const NpcMenuRow* menu = npc ? NpcMenuFindRow(cls) : nullptr;
  // The menu opens only for an NPC whose own row asks for it and who does more than talk. A speech
  // skipped by a click ends the interaction instead. Comparing the class again rejects a row that
  // belongs to another one.
  const bool opens = !(skipped && byClick) && npc && !NpcMenuIsTalkOnly(cls) && menu && menu->npcClass == cls &&
                     menu->opensAfterSpeech == 1;
  if (opens) {
    NpcMenuSetState(NPC_STATE_MENU);
    NpcMenuStartInteraction(npc, 1);
    return 1;
  }
  EndQuietly();
  return 0;
}

void NpcTalkPlayGreeting(Unit* npc) {
  if (!npc) return;
  const i32 cls = static_cast<i32>(npc->dwClassId);
  i32 found = -1;
  for (u32 i = 0; i < NPC_TALK_ROWS && found < 0; ++i)
    if (Rows()[i].npcClass == cls) found = static_cast<i32>(i);
  // A class without a row has no flags to remember, so its plain greeting is tried on each call.
  if (found < 0) {
    PlayVoice(npc, 0);
    return;
  }
  NpcTalkRow& row = Rows()[found];
  i32 kind = 0;
  // News is used up here before the pending test, so it does not wait for a later visit; it turns
  // the greeting into kind 2, which PlayVoice also reports to the server.
  if (row.news) {
    row.news = 0;
    kind = 2;
  }
  if (!row.greetingPending) return;
  row.greetingPending = 0;
  PlayVoice(npc, kind);
}

// Ids beyond the monster statistics are skipped. The inner loop runs on after a match, so all rows
// of a class get the flag.
void NpcTalkSetNews(const u16* classes, u32 count) {
  for (u32 k = 0; k < count; ++k) {
    if (classes[k] >= DataTablesGetMonStatsCount()) continue;
    for (u32 i = 0; i < NPC_TALK_ROWS; ++i)
      if (Rows()[i].npcClass == classes[k]) Rows()[i].news = 1;
  }
}

// Only rows the player has heard roll again; the others keep a pick that is still new.
void NpcTalkOnLeaveTown() {
  for (u32 i = 0; i < NPC_TALK_ROWS; ++i) {
    NpcTalkRow& row = Rows()[i];
    row.greetingPending = 1;
    if (row.talked) {
      NpcTalkRollGossip(&row);
      row.talked = 0;
    }
  }
}

// Picks and pending greetings stay as they are. Clearing talkRolled makes the next gossip or
// introduction roll the whole table again.
void NpcTalkResetAll() {
  for (u32 i = 0; i < NPC_TALK_ROWS; ++i) {
    NpcTalkRow& row = Rows()[i];
    row.talked = row.news = 0;
  }
  Rec().talkRolled = 0;
}
