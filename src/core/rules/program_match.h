#pragma once
// Whether a process is the program a rule names (see rule_set.h for the three ways).

#include <string_view>

#include "core/rules/process_facts.h"
#include "core/rules/rule_set.h"

namespace zr::rules {

bool processMatches(const Rule& rule, const ProcessFacts& process);

// The last part of a path, Windows paths (as Wine gives them) included.
std::string_view fileNameOf(std::string_view path);

}  // namespace zr::rules
