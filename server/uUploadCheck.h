// Whether an uploaded file can play, found out the only safe way: arena-run plays one short
// match with it in its sandboxed player process (one soldier against no army, so the match ends
// after its first turn). The server never loads a player itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct TUploadCheck {
  std::filesystem::path ArenaRun;
  std::filesystem::path Opponent;    // a player that surely plays: the idle sample
  std::vector<std::string> Options;  // the budgets and limits of every match
};

// A library (an ELF shared object) or a Python program (a ".py" name or a "#!...python" line);
// anything else is taken for a library, which the check then refuses with arena-run's reason.
std::string KindOf(const std::string& Bytes, const std::string& UploadedName);

// Nothing when the player loads and plays its first turn; else the reason in arena-run's words,
// with the server's own path of the file left out: no shared library, no "Proceed2", the wrong
// release number, a program that does not start, a fault while it is set up.
std::optional<std::string> RefusalOf(const TUploadCheck& Check, const std::string& Argument,
                                     const std::filesystem::path& File);
