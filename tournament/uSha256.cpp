/*
 * Computes SHA-256 digests with OpenSSL and writes bytes as hexadecimal text. Both digest
 * functions start a TSha256, feed it and finish it once; a file goes in by chunks, so it is never
 * whole in memory. An unreadable file gives nothing, while a failure in OpenSSL throws.
 */
#include "tournament/uSha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

// A running digest through OpenSSL's EVP interface, which picks the processor's fastest code.
class TSha256 {
 public:
  TSha256() : FContext(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!FContext || EVP_DigestInit_ex(FContext.get(), EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 cannot be started");
  }

  void Add(std::string_view Bytes) {
    if (EVP_DigestUpdate(FContext.get(), Bytes.data(), Bytes.size()) != 1)
      throw std::runtime_error("SHA-256 cannot take more bytes");
  }

  // Ends the digest: the context takes no more bytes afterwards, so this is called once and last.
  std::string Hex() {
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int Length = 0;
    if (EVP_DigestFinal_ex(FContext.get(), Digest, &Length) != 1)
      throw std::runtime_error("SHA-256 cannot be finished");
    return HexDigits(std::string_view(reinterpret_cast<const char*>(Digest), Length));
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> FContext;
};

}  // namespace

std::string HexDigits(std::string_view Bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Text;
  for (const char Byte : Bytes) {
    // Without the cast a signed char such as 0xE3 would give a negative index; with it the digits
    // are 14 and 3, "e3".
    Text += Digits[(unsigned char)(Byte) >> 4];
    Text += Digits[(unsigned char)(Byte)&15];
  }
  return Text;
}

std::string Sha256Hex(std::string_view Bytes) {
  TSha256 Digest;
  Digest.Add(Bytes);
  return Digest.Hex();
}

std::optional<std::string> FileSha256Hex(const std::filesystem::path& File) {
  std::ifstream Stream(File, std::ios::binary);
  if (!Stream) return std::nullopt;
  TSha256 Digest;
  std::string Chunk(1 << 16, '\0');
  // The last, short read fails the stream but still delivers bytes: 70000 bytes come as 65536 and
  // then 4464, which only gcount tells.
  while (Stream.read(Chunk.data(), std::streamsize(Chunk.size())) || Stream.gcount() > 0)
    Digest.Add(std::string_view(Chunk.data(), size_t(Stream.gcount())));
  // The end of the file does not set bad; a read error does, and then the digest would cover only
  // a part.
  if (Stream.bad()) return std::nullopt;
  return Digest.Hex();
}
