// Which layers of the sandbox this machine offers, found once by a probe, and how that is said.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum TSandboxLayer : uint32_t {
  slNamespaces = 1,  // user, pid, mount, IPC, network namespaces and the view of the files
  slLandlock = 2,    // Landlock's rules on files, TCP and signals
  slRefusals = 4,    // the host's record of the system calls it refused
};
constexpr uint32_t AllSandboxLayers = slNamespaces | slLandlock | slRefusals;

struct TSandboxProbe {
  uint32_t Layers = 0;
  // The players' shared empty network namespace, for each player's process to join
  // (TSandboxOptions::Network): a descriptor, closed on exec; -1 when there is none and each
  // player makes its own.
  int Network = -1;
};

// Whether a player's process can enter its namespaces and view joining the shared Network: the
// caller's own trial, made by processes that go on to serve as players where they got in.
using TTrialAhead = std::function<bool(int Network)>;
// Run in a process with one thread (arena-player): makes the players' shared network namespace
// in one child and tries in another whether the other namespaces and the view of the files can be
// entered (and, when the network namespace could not be made, whether they can with one of their
// own). Meanwhile is the caller's work, done while the children do theirs. Given TryAhead, that
// is the trial where the network was made, once it is. It returns once the trials have said what
// they found, before they have ended: the caller reaps them.
TSandboxProbe ProbeSandbox(const std::function<void()>& Meanwhile, const TTrialAhead& TryAhead);
// The probe's answer as a status: 0 when the namespaces can be entered joining the shared
// network, 3 when with one of their own, else 1. The network goes to Socket, unless that is -1.
int ProbeSandboxStatus(int Socket);
// The layers that a host finds without a probe: all but the namespaces, where the kernel has them.
uint32_t LayersWithoutNamespaces();

// "full", or "partial" when a layer is missing.
std::string SandboxLevelName(uint32_t Layers);
// "no user namespaces, no Landlock": the missing layers in words; empty when none is.
std::string MissingSandboxLayers(uint32_t Layers);
