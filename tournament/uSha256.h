// SHA-256 of a file's bytes: how the tournament tells one build of a player from another.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Bytes as two lower-case hexadecimal digits each.
std::string HexDigits(std::string_view Bytes);

// The digest of Bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view Bytes);

// The digest of the file's contents, or nothing when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::filesystem::path& File);
