#include "sandbox/uSandboxLevel.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <mutex>

#include "sandbox/uLandlock.h"
#include "sandbox/uSandbox.h"
#include "sandbox/uSyscallFilter.h"

namespace {

// Whether Prober enters the namespaces: started with nothing open but /dev/null.
bool NamespacesWork(const std::filesystem::path& Prober) {
  const pid_t Child = fork();
  if (Child < 0) return false;
  if (Child == 0) {
    const int Null = open("/dev/null", O_RDWR);
    for (int Stream = 0; Stream < 3; ++Stream)
      dup2(Null, Stream);
    close_range(3, ~0U, 0);
    execl(Prober.c_str(), Prober.c_str(), "--probe-sandbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  int Status = 0;
  while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

uint32_t Probe(const std::filesystem::path& Prober) {
  uint32_t Layers = 0;
  if (NamespacesWork(Prober)) Layers |= slNamespaces;
  if (LandlockAbi() > 0) Layers |= slLandlock;
  if (RefusalsCanBeRecorded()) Layers |= slRefusals;
  return Layers;
}

}  // namespace

uint32_t AvailableSandboxLayers(const std::filesystem::path& Prober) {
  static std::once_flag Once;
  static uint32_t Layers = 0;
  std::call_once(Once, [&] {
    Layers = Probe(Prober);
    if (const std::string Missing = MissingSandboxLayers(Layers); !Missing.empty())
      std::cerr << "arena: the players' sandbox has " << Missing
                << " on this machine; players play with the other layers\n";
  });
  return Layers;
}

int ProbeSandbox() {
  TSandboxOptions Options;
  Options.Layers = slNamespaces;
  return EnterSandbox(Options).empty() ? 0 : 1;
}

std::string SandboxLevelName(uint32_t Layers) {
  return (Layers & AllSandboxLayers) == AllSandboxLayers ? "full" : "partial";
}

std::string MissingSandboxLayers(uint32_t Layers) {
  std::string Missing;
  const auto Add = [&](uint32_t Layer, const char* Words) {
    if (!(Layers & Layer)) Missing += (Missing.empty() ? "" : ", ") + std::string(Words);
  };
  Add(slNamespaces, "no user namespaces");
  Add(slLandlock, "no Landlock");
  Add(slRefusals, "no record of refused system calls");
  return Missing;
}
