// The commands of vqnet that open connections: each takes its arguments and
// answers the exit status (1 for bad arguments).
#pragma once

#include <string>
#include <vector>

int VqNetServe(const std::vector<std::string>& args);
int VqNetLoad(const std::vector<std::string>& args);
int VqNetHostile(const std::vector<std::string>& args);
int VqNetClientHostile(const std::vector<std::string>& args);
// The realm client as a probe of a realm server.
int VqNetRealm(const std::vector<std::string>& args);
// vqnet hall: the online-service client as a probe.
int VqNetHall(const std::vector<std::string>& args);

// The echo host's loop over the transport's server (started by the caller):
// every client message goes back to its sender inside a server message 0x16,
// until stop answers true.
void VqNetEchoUntil(bool (*stop)());
