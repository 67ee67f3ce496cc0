// The commands of vqnet that open connections: each takes its arguments and
// answers the exit status (1 for bad arguments).
#pragma once

#include <string>
#include <vector>

int VqNetServe(const std::vector<std::string>& args);
int VqNetLoad(const std::vector<std::string>& args);
int VqNetHostile(const std::vector<std::string>& args);
int VqNetClientHostile(const std::vector<std::string>& args);
