// ProjectSetters: the KEY=VALUE changes of `glowpane set`, one setter per key.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CProject;

// One change; returns an empty string on success, else why the value was refused.
using Setter = std::function<std::string(CProject&, const std::string&)>;

// Every key with its setter, in the order `glowpane set --help` lists them.
const std::vector<std::pair<std::string, Setter>>& Setters();
