// Files read from outside (maps, army sets, replays, result files): only regular files, only up
// to a size the reader names, and never a wait. A FIFO, a device such as /dev/zero, a folder
// or a file larger than the reader can want is refused with the reason, before it is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

// The whole content of File, or why it cannot be had ("it is a folder", "it is no regular file",
// "it is larger than 1 MiB", the system's reason).
std::variant<std::string, std::string> ReadInputFile(const std::filesystem::path& File,
                                                     size_t MostBytes);

// How ReadInputFile names a size: "1 MiB", "512 KiB", "300 bytes".
std::string SizeText(size_t Bytes);
