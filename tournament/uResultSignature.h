// The signature that tells a result written by a job of a plan from one made up or changed: an
// HMAC-SHA256 of the result, with a key the database keeps and the plan hands to its jobs in a
// file only its owner reads.
#pragma once

#include <filesystem>
#include <string>

#include "tournament/uMatchRecord.h"

// A fresh key of 256 random bits, as 64 hexadecimal digits.
std::string NewSigningKey();

// The signature of Record with Key, as 64 hexadecimal digits.
std::string ResultSignature(const std::string& Key, const TMatchRecord& Record);

// Whether Signature is Record's with Key, compared in a time that does not tell how much of it
// was right.
bool SignatureMatches(const std::string& Key, const TMatchRecord& Record,
                      const std::string& Signature);

// Writes Key to File, readable and writable by its owner alone, replacing a file there. Raises
// ETournamentInput when it cannot be written.
void WriteKeyFile(const std::filesystem::path& File, const std::string& Key);

// The key in File. Raises ETournamentInput when the file cannot be read or holds no key.
std::string ReadKeyFile(const std::filesystem::path& File);
