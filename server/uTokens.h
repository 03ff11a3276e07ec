// Authors' tokens: 32 random bytes from the kernel, as hex. The server stores only their
// SHA-256 digests, so a copy of the database lets nobody upload.
#pragma once

#include <string>

std::string NewToken();
std::string TokenDigest(const std::string& Token);
