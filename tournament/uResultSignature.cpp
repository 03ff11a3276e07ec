/*
 * Signs a match result with HMAC-SHA256 and checks a signature by making it again from the record
 * and the same key. Both ways go through one JSON text, so a signature holds only while that text
 * comes out byte for byte the same. Keys stay 64 lower-case hexadecimal digits, in the file as in
 * the HMAC. Failures are raised as ETournamentInput; a signature that does not match is just
 * false.
 */
#include "tournament/uResultSignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>

#include "base/uInputFile.h"
#include "base/uJsonText.h"
#include "base/uReplacedFile.h"
#include "tournament/uSha256.h"

namespace {

constexpr size_t KeyBytes = 32;

// Upper-case digits are refused: the HMAC takes the text itself, so "AB" and "ab" would be
// different keys.
bool IsKey(const std::string& Text) {
  return Text.size() == 2 * KeyBytes && std::all_of(Text.begin(), Text.end(), [](char C) {
           return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f');
         });
}

// The result as both sides of the signature see it: read back from a file, the record's fault
// has its keys in the order of the parser, so the text signed has them sorted on both sides.
std::string SignedText(const TMatchRecord& Record) {
  return JsonText(nlohmann::json(RecordToJson(Record)));
}

}  // namespace

std::string NewSigningKey() {
  unsigned char Key[KeyBytes];
  if (RAND_bytes(Key, int(KeyBytes)) != 1)
    throw ETournamentInput("no random key can be made for the plan");
  std::string Text = HexDigits(std::string_view(reinterpret_cast<const char*>(Key), KeyBytes));
  // A plain memset before the return could be optimized away; this call is not.
  OPENSSL_cleanse(Key, KeyBytes);
  return Text;
}

std::string ResultSignature(const std::string& Key, const TMatchRecord& Record) {
  const std::string Text = SignedText(Record);
  unsigned char Mac[EVP_MAX_MD_SIZE];
  unsigned int Length = 0;
  // The key is the 64 characters, not the 32 bytes they spell; decoding them would change every
  // signature.
  if (!HMAC(EVP_sha256(), Key.data(), int(Key.size()),
            reinterpret_cast<const unsigned char*>(Text.data()), Text.size(), Mac, &Length))
    throw ETournamentInput("a result cannot be signed");
  return HexDigits(std::string_view(reinterpret_cast<const char*>(Mac), Length));
}

bool SignatureMatches(const std::string& Key, const TMatchRecord& Record,
                      const std::string& Signature) {
  const std::string Expected = ResultSignature(Key, Record);
  // The sizes go first because CRYPTO_memcmp reads Expected.size() bytes of both, past the end of
  // a shorter Signature.
  return Signature.size() == Expected.size() &&
         CRYPTO_memcmp(Signature.data(), Expected.data(), Expected.size()) == 0;
}

void WriteKeyFile(const std::filesystem::path& File, const std::string& Key) {
  TReplacedFile Output(File, TReplacedFile::TAccess::Owner);
  if (Output.Open()) Output.Write(Key + "\n");
  if (!Output.Commit())
    throw ETournamentInput("cannot write the key file '" + File.string() + "': " + Output.Error());
}

std::string ReadKeyFile(const std::filesystem::path& File) {
  const auto Content = ReadInputFile(File, 1024);
  if (Content.index() == 1)
    throw ETournamentInput("cannot read the key file '" + File.string() +
                           "': " + std::get<1>(Content));
  std::string Key = std::get<0>(Content);
  // Takes off just the one newline WriteKeyFile adds; any other extra character makes IsKey refuse
  // the text.
  if (!Key.empty() && Key.back() == '\n') Key.pop_back();
  if (!IsKey(Key)) throw ETournamentInput("the key file '" + File.string() + "' holds no key");
  return Key;
}
