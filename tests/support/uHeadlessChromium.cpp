/*
 * Builds the argument vector for a headless Chromium and starts nothing itself: fixed switches
 * first, then the caller's flags, then the target.
 */
#include "tests/support/uHeadlessChromium.h"

#include <unistd.h>

std::vector<std::string> HeadlessChromium(const std::filesystem::path& Profile,
                                          const std::vector<std::string>& Flags,
                                          const std::string& Target) {
  // env sets HOME for the browser alone, so the environment of the test process stays as it is.
  std::vector<std::string> Argv = {"/usr/bin/env",
                                   "HOME=" + Profile.string(),
                                   "/usr/bin/chromium",
                                   "--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + Profile.string()};
  Argv.insert(Argv.end(), Flags.begin(), Flags.end());
  // Chromium's own sandbox does not start as root.
  if (geteuid() == 0) Argv.push_back("--no-sandbox");
  // The target stays last, after --no-sandbox too, since it is the one word here that is not a
  // switch.
  Argv.push_back(Target);
  return Argv;
}
