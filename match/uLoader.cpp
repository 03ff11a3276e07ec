#include "match/uLoader.h"

#include "base/uExecutablePath.h"
#include "player_process/uEntryPointHint.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <string_view>

std::vector<TDLLInfo> DLLList;

namespace {

template <class TProcedure>
TProcedure Lookup(void* Handle, const char* Name) {
  return reinterpret_cast<TProcedure>(dlsym(Handle, Name));
}

// The folder is searched for "*.dll" as a file search on the players' first system did, in any
// letter case: "Mine.DLL" plays too.
bool MatchesPattern(const std::string& Name) {
  constexpr std::string_view Extension = ".dll";
  if (Name.size() < Extension.size()) return false;
  const std::string_view Tail = std::string_view(Name).substr(Name.size() - Extension.size());
  return std::equal(Tail.begin(), Tail.end(), Extension.begin(), [](char A, char B) {
    return std::tolower(static_cast<unsigned char>(A)) == B;
  });
}

// A missing or wrong release number is reported, and the library is still bound.
void CheckRelease(void* Handle, const std::string& FileName, const TLoaderHooks& Hooks) {
  // dlsym on the handle searches the library before anything else, so this is the player's own
  // function and not the host's export of the same name.
  const auto Version = Lookup<int32_t (*)()>(Handle, "GetReleaseVersion");
  if (Version && Version() == ReleaseVersion) return;
  if (Hooks.ShowMessage) Hooks.ShowMessage(OutdatedMessage(FileName));
  if (Hooks.RequestEnd) Hooks.RequestEnd();
}

void BindLibrary(std::vector<TDLLInfo>& Table, const std::filesystem::path& Path,
                 const TLoaderHooks& Hooks) {
  void* Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) return;
  CheckRelease(Handle, Path.filename().string(), Hooks);
  const auto Proceed = Lookup<TProceedProcedure>(Handle, "Proceed2");
  if (!Proceed) return;
  TDLLInfo& Row = Table.emplace_back();
  Row.LibHandle = reinterpret_cast<uintptr_t>(Handle);
  Row.Proceed = Proceed;
  Row.Place = Lookup<TPlaceProcedure>(Handle, "PlaceUnits");
  Row.Initialize = Lookup<TSimpleProcedure>(Handle, "Initialize");
  Row.Finalize = Lookup<TSimpleProcedure>(Handle, "Finalize");
  Row.FileName = Path.filename().string();
}

}  // namespace

std::vector<std::string> LibraryNames(const std::filesystem::path& Folder) {
  std::vector<std::string> Names;
  if (Folder.empty()) return Names;
  std::error_code Error;
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End;
       It.increment(Error)) {
    std::string Name = It->path().filename().string();
    if (MatchesPattern(Name)) Names.push_back(std::move(Name));
  }
  // std::string compares as unsigned bytes, which is the order the table promises.
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::optional<std::string> UnservableReason(const std::filesystem::path& File) {
  void* Handle = dlopen(std::filesystem::absolute(File).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char* Error = dlerror();
    return "it cannot be loaded: " + std::string(Error ? Error : "no reason given");
  }
  if (!Lookup<TProceedProcedure>(Handle, "Proceed2")) return MissingEntryReason(File, "Proceed2");
  return std::nullopt;
}

std::string OutdatedMessage(const std::string& FileName) {
  return "Кажется оно устарело: " + FileName + "\r\n" + "Я выхожу.";
}

std::filesystem::path PluginFolder() {
  const std::filesystem::path Folder = ExecutableFolder();
  // Without the executable's path there is no plug-in folder; the current folder is never used.
  if (Folder.empty()) return {};
  return Folder / "dlls";
}

void LoadDlls(const TLoaderHooks& Hooks) {
  LoadDllsFrom(DLLList, PluginFolder(), Hooks);
}

void LoadDllsFrom(std::vector<TDLLInfo>& Table, const std::filesystem::path& Folder,
                  const TLoaderHooks& Hooks) {
  for (const std::string& Name : LibraryNames(Folder))
    BindLibrary(Table, Folder / Name, Hooks);
}

void LoadDllFiles(std::vector<TDLLInfo>& Table, const std::vector<std::filesystem::path>& Files,
                  const TLoaderHooks& Hooks) {
  // A name without a slash would send dlopen through the library search path.
  for (const std::filesystem::path& File : Files)
    BindLibrary(Table, std::filesystem::absolute(File), Hooks);
}
