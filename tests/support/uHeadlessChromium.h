// Headless Chromium as the tests start it: a profile and a home of the test's own, so that
// nothing of a user's browser is read or written, and none of the background connections that
// a closed network refuses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The command line that runs Chromium with Flags on Target (an address or a file).
std::vector<std::string> HeadlessChromium(const std::filesystem::path& Profile,
                                          const std::vector<std::string>& Flags,
                                          const std::string& Target);
