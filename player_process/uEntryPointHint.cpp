/*
 * Finds the functions a library exports by reading its ELF tables straight from the file's bytes,
 * without loading it, and words why an entry point is missing. TImage holds the bytes, and each
 * structure is copied out through its checked reads, so a damaged table ends the search instead of
 * reading past the buffer. The names then go through demangling, to find a C++ function with the
 * wanted name.
 */
#include "player_process/uEntryPointHint.h"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// The file's bytes, with every read checked against their end: the file is the player's.
class TImage {
 public:
  explicit TImage(const std::filesystem::path& File) {
    std::ifstream Stream(File, std::ios::binary);
    // A file that cannot be opened leaves FBytes empty, so the first Read fails and no names are
    // listed.
    FBytes.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
  }

  template <class T>
  std::optional<T> Read(uint64_t Offset) const {
    // The offset is compared first so that the subtraction cannot wrap; adding sizeof(T) to an
    // offset taken from the file could.
    if (Offset > FBytes.size() || FBytes.size() - Offset < sizeof(T)) return std::nullopt;
    T Value;
    std::memcpy(&Value, FBytes.data() + Offset, sizeof(T));
    return Value;
  }

  // The text that starts at Offset, if it ends within the file.
  std::optional<std::string> Text(uint64_t Offset) const {
    if (Offset >= FBytes.size()) return std::nullopt;
    const char* Start = FBytes.data() + Offset;
    const void* End = std::memchr(Start, 0, FBytes.size() - Offset);
    if (!End) return std::nullopt;
    return std::string(Start, static_cast<const char*>(End));
  }

 private:
  std::vector<char> FBytes;
};

// The entry size must match because Section steps through the table by sizeof(Elf64_Shdr).
bool IsElf64(const Elf64_Ehdr& Header) {
  return std::memcmp(Header.e_ident, ELFMAG, SELFMAG) == 0 &&
         Header.e_ident[EI_CLASS] == ELFCLASS64 && Header.e_shentsize == sizeof(Elf64_Shdr);
}

std::optional<Elf64_Shdr> Section(const TImage& Image, const Elf64_Ehdr& Header, uint64_t Index) {
  if (Index >= Header.e_shnum) return std::nullopt;
  return Image.Read<Elf64_Shdr>(Header.e_shoff + Index * sizeof(Elf64_Shdr));
}

std::string Demangled(const std::string& Name) {
  int Status = 0;
  std::unique_ptr<char, decltype(&std::free)> Plain(
      abi::__cxa_demangle(Name.c_str(), nullptr, nullptr, &Status), &std::free);
  return Status == 0 && Plain ? std::string(Plain.get()) : Name;
}

// A C++ function's demangled name is "Entry(...)", or "Space::Entry(...)" inside a namespace.
bool NamesFunction(const std::string& Demangled, const std::string& Entry) {
  // For the entry "Proceed2", "Game::Proceed2(int)" is found at 6 with "::" before it and matches;
  // "MyProceed2(int)" is found at 2 after "My" and does not.
  const size_t Found = Demangled.find(Entry + "(");
  return Found != std::string::npos &&
         (Found == 0 || (Found >= 2 && Demangled.compare(Found - 2, 2, "::") == 0));
}

}  // namespace

std::vector<std::string> ExportedFunctions(const std::filesystem::path& File) {
  const TImage Image(File);
  std::vector<std::string> Names;
  const auto Header = Image.Read<Elf64_Ehdr>(0);
  if (!Header || !IsElf64(*Header)) return Names;
  for (uint64_t Index = 0; Index < Header->e_shnum; ++Index) {
    const auto Symbols = Section(Image, *Header, Index);
    if (!Symbols || Symbols->sh_type != SHT_DYNSYM) continue;
    const auto Strings = Section(Image, *Header, Symbols->sh_link);
    if (!Strings) return Names;
    // Whole entries only: at 24 bytes each, a size of 50 gives the symbols at 0 and 24.
    for (uint64_t Offset = 0; Offset + sizeof(Elf64_Sym) <= Symbols->sh_size;
         Offset += sizeof(Elf64_Sym)) {
      const auto Symbol = Image.Read<Elf64_Sym>(Symbols->sh_offset + Offset);
      if (!Symbol) return Names;
      // Undefined symbols are ones the library imports, so they are no exports of its own.
      if (ELF64_ST_TYPE(Symbol->st_info) != STT_FUNC || Symbol->st_shndx == SHN_UNDEF) continue;
      if (const auto Name = Image.Text(Strings->sh_offset + Symbol->st_name))
        Names.push_back(*Name);
    }
  }
  return Names;
}

std::string MissingEntryReason(const std::filesystem::path& File, const std::string& Entry) {
  std::string Reason = "it does not export \"" + Entry + "\"";
  for (const std::string& Name : ExportedFunctions(File)) {
    if (!Name.starts_with("_Z")) continue;
    const std::string Plain = Demangled(Name);
    if (NamesFunction(Plain, Entry))
      return Reason + "; it exports the C++ function \"" + Plain + "\": declare it extern \"C\"";
  }
  return Reason;
}
