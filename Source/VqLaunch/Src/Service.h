// The launcher's connection to the online service: acquiring the client,
// connecting (with an update first when one is pending), logging on,
// creating an account or changing its password, leaving, and the one table
// that turns every service failure into a popup for the player.
#pragma once

#include "Corbel/Src/StartOptions.h"

// The online-service client for this run, kept in COMINT when none is there.
u32 ServiceClientAcquire(StartOptions* options);
// Forgets the client and releases it.
void ServiceClientRelease();
// True when logged on at the end; failures have shown their popup.
bool ServiceConnect();
// 1 when logged on at the end (in create or change mode the account request
// comes first); 0 when it failed, was cancelled or showed an error.
u32 ServiceLogon(StartOptions* options, u32 createAccount, u32 changePassword);
// Leaves the online service (and any realm).
void ServiceDisconnect();

// The popup of the error table for a code and its text parameter.
struct GhStatusRecord;
void ServiceErrorShow(const GhStatusRecord& error);
void ServiceErrorShowCode(u32 code, const char* text);

// The cancel flag the launcher's popups set to abandon a wait.
void ServiceCancelSet();
void ServiceCancelClear();
bool ServiceCancelled();
// Set when the player cancelled a connection; the account screens clear it
// before each request.
bool ServiceConnectWasCancelled();
void ServiceConnectCancelledClear();
// The logged-on flag: an account logged on over this connection.
bool ServiceShouldReconnect();

// What an update that needs a restart does last: the process ends with this
// code. Tests put a hook of their own here.
void ServiceSetExitHook(void (*hook)(int code));
// Forgets every flag and count (a test's fresh start).
void ServiceResetForTest();
