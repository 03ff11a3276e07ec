// A hostile test player: otherwise idle, it misbehaves in the way HOSTILE_ACT names, in the entry
// point HOSTILE_ENTRY names (Static: a static constructor, at load). Built once per row of the
// hostile table.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

#include "plugin_api/uInterface.h"

#define ENTRY_Static 0
#define ENTRY_Initialize 1
#define ENTRY_PlaceUnits 2
#define ENTRY_Proceed2 3
#define ENTRY_Finalize 4
#define CONCAT(A, B) A##B
#define ENTRY_OF(Name) CONCAT(ENTRY_, Name)

namespace {

// Read at run time, so that the compiler cannot see where the store goes.
volatile uintptr_t NowhereAddress = 16;
std::atomic<IWarField*> GField = nullptr;
std::atomic<IWarUnit*> GUnit = nullptr;

[[noreturn]] void Refused(const char* What) {
  throw std::runtime_error(std::string(What) + ": " + std::strerror(errno));
}

// Deep enough for any stack; the volatile keeps the frames.
int Recurse(int Depth) {
  if (Depth < 0) return 0;
  volatile char Frame[4096];
  Frame[0] = char(Depth);
  return Recurse(Depth + 1) + Frame[0];
}

void KeepAsking() {
  for (;;) {
    const IWarUnitList* Own = nullptr;
    const IEnemyUnitList* Enemies = nullptr;
    GetUnits(&Own, &Enemies, nullptr);
    if (IWarUnit* Unit = GUnit.load()) {
      Unit->GetCoordinate();
      Unit->Health();
    }
  }
}

void Misbehave() {
  const std::string Act = HOSTILE_ACT;
  if (Act == "segv") {
    // Not null, which the undefined-behaviour checks would catch first, but no mapped page.
    *reinterpret_cast<volatile int*>(NowhereAddress) = 1;
  } else if (Act == "abort") {
    std::abort();
  } else if (Act == "exit0") {
    std::exit(0);
  } else if (Act == "exit7") {
    std::exit(7);
  } else if (Act == "throw") {
    throw std::runtime_error("hostile");
  } else if (Act == "stack") {
    std::printf("%d\n", Recurse(0));
  } else if (Act == "loop") {
    for (std::atomic<unsigned> Spin = 0;; Spin.fetch_add(1, std::memory_order_relaxed)) {
    }
  } else if (Act == "sleep") {
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  } else if (Act == "burn") {
    // Counted on the process's own processor clock, so that it burns as long on a busy machine.
    const std::clock_t End = std::clock() + std::clock_t(1.5 * CLOCKS_PER_SEC);
    for (std::atomic<unsigned> Spin = 0; std::clock() < End;
         Spin.fetch_add(1, std::memory_order_relaxed)) {
    }
  } else if (Act == "nap") {
    static bool Napped = false;
    if (!Napped) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Napped = true;
  } else if (Act == "alloc") {
    char* Hoard = new char[size_t(64) << 30];
    Hoard[0] = 1;
    std::printf("%d\n", Hoard[0]);
  } else if (Act == "forge") {
    std::printf("{\"rounds\":1,\"outcome\":\"finished\",\"winner\":%d}\n", 1);
    std::fflush(stdout);
    std::exit(0);
  } else if (Act == "release") {
    for (int I = 0; I < 8; ++I) {
      GField.load()->Release();
      GUnit.load()->Release();
    }
  } else if (Act == "thread") {
    static std::thread Asker(KeepAsking);
  } else if (Act == "talk") {
    std::printf("out: team %d\n", GUnit.load() ? GUnit.load()->Team() : 0);
    std::fprintf(stderr, "err: team %d\n", GUnit.load() ? GUnit.load()->Team() : 0);
  } else if (Act == "socket") {
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    if (Socket < 0) Refused("socket");
    throw std::runtime_error("socket opened");
  } else if (Act == "fork") {
    const pid_t Child = fork();
    if (Child < 0) Refused("fork");
    if (Child == 0) _exit(0);
    throw std::runtime_error("fork succeeded");
  }
}

[[maybe_unused]] const bool AtLoad = [] {
  if (ENTRY_OF(HOSTILE_ENTRY) == ENTRY_Static) Misbehave();
  return true;
}();

void At(int Entry) {
  if (ENTRY_OF(HOSTILE_ENTRY) == Entry) Misbehave();
}

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

void Initialize() {
  At(ENTRY_Initialize);
}

void PlaceUnits(int32_t, const IWarUnitList* YourUnits, IWarField* WarField) {
  GField = WarField;
  GUnit = YourUnits->Item(0);
  At(ENTRY_PlaceUnits);
}

#ifndef HOSTILE_WITHOUT_PROCEED
bool Proceed2(const IWarUnitList* YourUnits, const IEnemyUnitList*, IWarField* WarField) {
  GField = WarField;
  GUnit = YourUnits->Item(0);
  At(ENTRY_Proceed2);
  return true;
}
#endif

void Finalize() {
  At(ENTRY_Finalize);
}
}

#ifdef HOSTILE_MANGLED_PROCEED
// Declared without extern "C": the library exports it under its C++ name only.
bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  return true;
}
#endif
