// Which layers of the sandbox this machine offers, found once by the host, and how that is said.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

enum TSandboxLayer : uint32_t {
  slNamespaces = 1,  // user, pid, mount, IPC, network namespaces and the view of the files
  slLandlock = 2,    // Landlock's rules on files, TCP and signals
  slRefusals = 4,    // the host's record of the system calls it refused
};
constexpr uint32_t AllSandboxLayers = slNamespaces | slLandlock | slRefusals;

// The layers this machine offers; probed on the first call, then remembered. Prober is a program
// (arena-player) that answers --probe-sandbox FD with ProbeSandbox's status. The first call also
// gets the players' shared network namespace, and says on standard error which layers are
// missing, when one is.
uint32_t AvailableSandboxLayers(const std::filesystem::path& Prober);

// The players' shared empty network namespace, for each player's process to join (as its
// descriptor 5, say, and TSandboxOptions::Network): a descriptor the host keeps, closed on exec;
// -1 when there is none and each player makes its own. Made with the layers, by Prober.
int SharedNetwork(const std::filesystem::path& Prober);

// In a program started to probe: makes the players' shared network namespace and sends it on
// Socket (unless it is -1), then tries whether the namespaces and the view of the files can be
// entered here, joining it (or, when it could not be made, with a network namespace of their
// own). 0 when they can joining it, 3 when they can with one of their own, else 1.
int ProbeSandbox(int Socket);

// "full", or "partial" when a layer is missing.
std::string SandboxLevelName(uint32_t Layers);
// "no user namespaces, no Landlock": the missing layers in words; empty when none is.
std::string MissingSandboxLayers(uint32_t Layers);
