/*
 * Makes a token from the kernel's random bytes, written as 64 hex digits, and turns a token into
 * the digest that is stored.
 */
#include "server/uTokens.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "tournament/uSha256.h"

std::string NewToken() {
  unsigned char Bytes[32];
  size_t Filled = 0;
  while (Filled < sizeof Bytes) {
    // getrandom may be interrupted or fill only part, so the loop goes on from Filled.
    const ssize_t Got = getrandom(Bytes + Filled, sizeof Bytes - Filled, 0);
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) throw std::runtime_error("the kernel gives no random bytes");
    Filled += size_t(Got);
  }
  std::string Token;
  char Hex[3];
  for (const unsigned char Byte : Bytes) {
    std::snprintf(Hex, sizeof Hex, "%02x", Byte);
    Token += Hex;
  }
  return Token;
}

std::string TokenDigest(const std::string& Token) {
  return Sha256Hex(Token);
}
