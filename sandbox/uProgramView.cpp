#include "sandbox/uProgramView.h"

#include <elf.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Program itself when it holds a '/', else the first executable file of that name in PATH.
fs::path Found(const std::string& Program) {
  if (Program.find('/') != std::string::npos) return Program;
  const char* Path = std::getenv("PATH");
  std::istringstream Folders(Path ? Path : "/usr/bin:/bin");
  for (std::string Folder; std::getline(Folders, Folder, ':');) {
    const fs::path Candidate = fs::path(Folder.empty() ? "." : Folder) / Program;
    if (access(Candidate.c_str(), X_OK) == 0) return Candidate;
  }
  return {};
}

// The words of a "#!" line: the interpreter and its one argument, if any.
std::vector<std::string> Interpreter(const fs::path& Program) {
  std::ifstream File(Program, std::ios::binary);
  std::string Line;
  if (!std::getline(File, Line) || !Line.starts_with("#!")) return {};
  std::istringstream Words(Line.substr(2));
  std::vector<std::string> Found;
  for (std::string Word; Words >> Word;)
    Found.push_back(Word);
  return Found;
}

// The dynamic linker that an ELF program names, if it names one.
fs::path DynamicLinker(const fs::path& Program) {
  std::ifstream File(Program, std::ios::binary);
  Elf64_Ehdr Header{};
  if (!File.read(reinterpret_cast<char*>(&Header), sizeof Header) ||
      std::string(reinterpret_cast<char*>(Header.e_ident), 4) !=
          "\x7f"
          "ELF" ||
      Header.e_ident[EI_CLASS] != ELFCLASS64)
    return {};
  for (unsigned I = 0; I < Header.e_phnum; ++I) {
    Elf64_Phdr Segment{};
    File.seekg(std::streamoff(Header.e_phoff + I * sizeof Segment));
    if (!File.read(reinterpret_cast<char*>(&Segment), sizeof Segment)) return {};
    if (Segment.p_type != PT_INTERP || Segment.p_filesz > 4096) continue;
    std::string Name(Segment.p_filesz, '\0');
    File.seekg(std::streamoff(Segment.p_offset));
    if (!File.read(Name.data(), std::streamsize(Name.size()))) return {};
    return Name.c_str();
  }
  return {};
}

// An interpreter installed in a prefix of its own (PREFIX/bin/python3 beside
// PREFIX/lib/python3.11), or a virtual environment's (PREFIX/bin/python beside PREFIX/pyvenv.cfg):
// the whole prefix.
void ShowInstallation(TProgramView& View, const fs::path& Program) {
  std::error_code Error;
  if (Program.empty() || Program.parent_path().filename() != "bin") return;
  const fs::path Prefix = Program.parent_path().parent_path();
  if (fs::exists(Prefix / "pyvenv.cfg", Error)) {
    View.Shown.push_back(Prefix);
    return;
  }
  std::string Name = Program.filename().string();
  while (!Name.empty() &&
         (std::isdigit(static_cast<unsigned char>(Name.back())) || Name.back() == '.'))
    Name.pop_back();
  if (Name.empty()) return;
  for (const fs::directory_entry& Entry : fs::directory_iterator(Prefix / "lib", Error))
    if (Entry.path().filename().string().starts_with(Name)) {
      View.Shown.push_back(Prefix);
      return;
    }
}

void Executes(TProgramView& View, const fs::path& Program) {
  if (Program.empty()) return;
  std::error_code Error;
  const fs::path Absolute = fs::absolute(Program, Error);
  View.Shown.push_back(Absolute);
  View.Executable.push_back(Absolute);
  if (const fs::path Linker = DynamicLinker(Absolute); !Linker.empty())
    View.Executable.push_back(Linker);
  for (const fs::path& Named : {Absolute, fs::canonical(Absolute, Error)})
    ShowInstallation(View, Named);
}

}  // namespace

TProgramView ProgramView(const std::vector<std::string>& Command) {
  TProgramView View;
  if (Command.empty()) return View;
  const fs::path Program = Found(Command.front());
  if (Program.empty()) return View;
  Executes(View, Program);
  View.Start = Command;
  View.Start.front() = Program.string();
  const std::vector<std::string> Words = Interpreter(Program);
  View.Interpreter = Words;
  if (!Words.empty()) {
    Executes(View, Words.front());
    // "#!/usr/bin/env python3" starts the program that env finds: that one is started instead,
    // since env could start it only with a second exec.
    if (fs::path(Words.front()).filename() == "env" && Words.size() == 2)
      if (const fs::path Named = Found(Words[1]); !Named.empty()) {
        Executes(View, Named);
        View.Start.insert(View.Start.begin(), Named.string());
      }
  }
  std::error_code Error;
  for (size_t I = 1; I < Command.size(); ++I)
    if (fs::exists(Command[I], Error)) View.Shown.push_back(fs::absolute(Command[I], Error));
  if (const char* Kits = std::getenv("PYTHONPATH")) {
    std::istringstream Folders(Kits);
    for (std::string Folder; std::getline(Folders, Folder, ':');)
      if (!Folder.empty() && fs::exists(Folder, Error))
        View.Shown.push_back(fs::absolute(Folder, Error));
  }
  return View;
}
