// Budgets no well-behaved player can exceed, however slow the build or busy the machine, for the
// tests whose outcomes must not depend on how long a match takes: arena-run's and
// arena-tournament's options.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> AmpleBudgets = {"--turn-budget", "60000", "--setup-budget",
                                                      "60000"};
