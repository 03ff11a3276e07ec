// Why a library lacks an entry point, in words that point at the fix. The most common slip of a
// C++ player is an entry point declared without extern "C": the function is there, but under its
// C++ (mangled) name, which the arena does not look for.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The names of the functions that the shared library File defines in its dynamic symbol table;
// empty for a file that is no 64-bit ELF object or whose tables do not hold together.
std::vector<std::string> ExportedFunctions(const std::filesystem::path& File);

// "it does not export \"Proceed2\"", and when File exports a C++ function of that name, the
// hint: "; it exports the C++ function \"Proceed2(IWarUnitList const*, ...)\": declare it
// extern \"C\"".
std::string MissingEntryReason(const std::filesystem::path& File, const std::string& Entry);
