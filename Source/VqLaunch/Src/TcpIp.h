// Games over a local network: this computer's address, hosting, and joining
// a host by the address typed.
#pragma once

#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatTypes.h"
#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"

inline constexpr u32 TCPIP_REFRESH_MS = 5000;
inline constexpr char TCPIP_NO_NETWORK[] = "127.0.0.1";

// "LocalAddress" when set, else the first IPv4 address of an interface that
// is up and not loopback, else 127.0.0.1.
void TcpIpThisAddress(char* out, u32 size);
// The address a join goes to: a text of four numbers must be a dotted IPv4
// address of at most 23 characters, each number 0-255; any other text is a
// host name, resolved to IPv4. False when neither holds.
bool TcpIpJoinAddress(const char* typed, char out[OPTION_TEXT_SIZE]);
// Whether the typed text may be kept as "LastTcpIp": no control characters.
bool TcpIpRememberable(const char* typed);

void TcpIpRefreshAddress();
void TcpIpHost();
void TcpIpJoinOpen();
void TcpIpJoinCancel();
void TcpIpJoinAccept();

// The rows' actions.
u32 TcpIpHostAction(ControlRecord* control, MSGPARAMS* message);
u32 TcpIpJoinAction(ControlRecord* control, MSGPARAMS* message);
u32 TcpIpBackAction(ControlRecord* control, MSGPARAMS* message);
u32 TcpIpTimerAction(ControlRecord* control, MSGPARAMS* message);
u32 TcpIpJoinOkAction(ControlRecord* control, MSGPARAMS* message);
u32 TcpIpJoinCancelAction(ControlRecord* control, MSGPARAMS* message);
void TcpIpJoinEnter(const char16_t* text);
