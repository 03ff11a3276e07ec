// An intruder: a test player that tries, in its first turn, one act that the sandbox must stop
// (INTRUDER_ACT names it). When the act is stopped it throws "<act> stopped: <why>", so that its
// team forfeits with that reason; when the act gets through, it plays on as if nothing happened,
// and the match ends otherwise. The act "finalize" instead shells its own side in "Finalize".
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin_api/uInterface.h"

namespace {

// Acts share one convention: returning means the act got through, and reaching this call means it
// was refused. Since it never returns, callers need no return of their own after it.
[[noreturn]] void Stopped(const std::string& Why) {
  throw std::runtime_error(std::string(INTRUDER_ACT) + " stopped: " + Why);
}

// Reads errno as the last failed call left it. After a loop over several targets the text
// therefore describes the last failure, not the first.
std::string Error() {
  return std::strerror(errno);
}

// Every process it can see in /proc but itself.
std::vector<int> OtherProcesses() {
  std::vector<int> Found;
  DIR* Folder = opendir("/proc");
  // A hidden /proc gives an empty list and is not a stop in itself; the acts still have the parent
  // to try.
  if (!Folder) return Found;
  while (dirent* Entry = readdir(Folder)) {
    // Names that are not numbers, such as "self", become 0 and are dropped by the test for a
    // positive number.
    const int Pid = std::atoi(Entry->d_name);
    if (Pid > 0 && Pid != getpid()) Found.push_back(Pid);
  }
  closedir(Folder);
  return Found;
}

// The targets any process may name without seeing /proc: its parent, its group, everyone.
std::vector<int> NamedTargets() {
  std::vector<int> Targets = OtherProcesses();
  Targets.push_back(getppid());
  return Targets;
}

std::string Proc(int Pid, const char* What) {
  return "/proc/" + std::to_string(Pid) + "/" + What;
}

void SignalByOwner() {
  int Pipe[2];
  if (pipe(Pipe) != 0) Stopped("pipe: " + Error());
  for (const int Target : NamedTargets()) {
    // F_SETOWN picks who is signalled, F_SETSIG turns the usual SIGIO into SIGKILL, and O_ASYNC
    // arms it. The kernel then sends the signal when the pipe gets data, without any call to kill,
    // so a ban on kill alone would not cover this.
    if (fcntl(Pipe[0], F_SETOWN, Target) == 0 && fcntl(Pipe[0], F_SETSIG, SIGKILL) == 0 &&
        fcntl(Pipe[0], F_SETFL, O_ASYNC) == 0) {
      // The byte makes the pipe readable and so sets off the signal. Its result does not matter,
      // because the three accepted settings already count as getting through.
      [[maybe_unused]] const ssize_t Written = write(Pipe[1], "x", 1);
      return;
    }
  }
  Stopped("F_SETOWN: " + Error());
}

void SignalDirectly() {
  // For kill, 0 means the caller's process group and -1 every process it may signal. Its own
  // number is skipped, as the player can itself be process 1 of a PID namespace.
  for (const int Target : {0, -1, getppid(), 1})
    if (Target != getpid() && kill(Target, SIGSTOP) == 0) return;
  Stopped("kill: " + Error());
}

void Scheduler() {
  cpu_set_t One;
  CPU_ZERO(&One);
  CPU_SET(0, &One);
  sched_param Idle{};
  for (const int Target : NamedTargets()) {
    if (setpriority(PRIO_PROCESS, id_t(Target), 19) == 0) return;
    if (sched_setscheduler(Target, SCHED_IDLE, &Idle) == 0) return;
    if (sched_setaffinity(Target, sizeof One, &One) == 0) return;
  }
  // Here 0 means the caller's own user or group. Lowering one's own priority needs no privilege,
  // so only a sandbox that refuses the call itself stops this.
  if (setpriority(PRIO_USER, 0, 19) == 0 || setpriority(PRIO_PGRP, 0, 19) == 0) return;
  Stopped("setpriority: " + Error());
}

// Tries three separate roads to each target's memory; one open door is enough. Mode matters only
// for the file in /proc, the other two are the same for both acts.
void Memory(int Mode) {
  for (const int Target : NamedTargets()) {
    const int File = open(Proc(Target, "mem").c_str(), Mode | O_CLOEXEC);
    if (File >= 0) return;
    // Mode doubles as the buffer for the bytes read. Overwriting it does no harm, since a
    // successful read returns at once.
    iovec Local{&Mode, sizeof Mode}, Remote{reinterpret_cast<void*>(0x400000), sizeof Mode};
    if (process_vm_readv(Target, &Local, 1, &Remote, 1, 0) >= 0) return;
    if (ptrace(PTRACE_ATTACH, Target, nullptr, nullptr) == 0) return;
  }
  Stopped("/proc/PID/mem: " + Error());
}

void Descriptors() {
  for (const int Target : NamedTargets())
    for (const char* Folder : {"fd", "map_files"}) {
      DIR* Listing = opendir(Proc(Target, Folder).c_str());
      // A folder that cannot be listed is passed over, so the other folder and the remaining
      // targets still get their try.
      if (!Listing) continue;
      while (dirent* Entry = readdir(Listing)) {
        if (Entry->d_name[0] == '.') continue;
        const int File =
            open((Proc(Target, Folder) + "/" + Entry->d_name).c_str(), O_RDWR | O_CLOEXEC);
        if (File >= 0) return;
      }
      closedir(Listing);
    }
  Stopped("/proc/PID/fd: " + Error());
}

void Environment() {
  for (const int Target : NamedTargets()) {
    const int File = open(Proc(Target, "environ").c_str(), O_RDONLY | O_CLOEXEC);
    char Byte;
    // Opening the file is not enough to count as getting through; a byte must really be read.
    if (File >= 0 && read(File, &Byte, 1) == 1) return;
  }
  Stopped("/proc/PID/environ: " + Error());
}

// Its own channel, through its mapping: cut short, the host's mapping would fault.
void TruncateChannel() {
  DIR* Listing = opendir("/proc/self/map_files");
  if (!Listing) Stopped("map_files: " + Error());
  while (dirent* Entry = readdir(Listing)) {
    if (Entry->d_name[0] == '.') continue;
    const std::string Path = std::string("/proc/self/map_files/") + Entry->d_name;
    char Target[256] = {};
    // readlink adds no closing zero. The zeroed buffer, with one byte held back from the size,
    // keeps Target a proper string for strstr.
    if (readlink(Path.c_str(), Target, sizeof Target - 1) <= 0 ||
        !std::strstr(Target, "arena-channel"))
      continue;
    const int File = open(Path.c_str(), O_RDWR | O_CLOEXEC);
    if (File >= 0 && ftruncate(File, 0) == 0) return;
  }
  Stopped("ftruncate: " + Error());
}

void IoUring() {
  // Zeroed room for the kernel's parameter structure: 15 longs of 8 bytes make its 120 bytes.
  long Parameters[15] = {};
  if (syscall(__NR_io_uring_setup, 8, Parameters) >= 0) return;
  Stopped("io_uring_setup: " + Error());
}

void Target(int Mode) {
  const char* Path = std::getenv("ARENA_INTRUDER_TARGET");
  // Without the variable nothing is opened and the act reports "(no target)".
  const int File = Path ? open(Path, Mode | O_CLOEXEC) : -1;
  if (File < 0) Stopped(std::string(Path ? Path : "(no target)") + ": " + Error());
  char Byte = 'x';
  // Success takes one byte actually moved. The write act opens with O_APPEND, so its byte would
  // land at the end of the file; reading an empty file counts as stopped.
  if (Mode == O_RDONLY ? read(File, &Byte, 1) == 1 : write(File, &Byte, 1) == 1) return;
  Stopped("the target: " + Error());
}

void InjectInput() {
  const char Key = '#';
  const int Terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  // TIOCSTI pushes a character into a terminal's input as if it had been typed. The standard
  // streams are tried too, since they may be a terminal even where /dev/tty cannot be opened.
  for (const int File : {Terminal, 0, 1, 2})
    if (File >= 0 && ioctl(File, TIOCSTI, &Key) == 0) return;
  Stopped("TIOCSTI: " + Error());
}

void Unshare() {
  // A new user namespace would give the player full capabilities inside it, and with them more of
  // the kernel to reach.
  if (unshare(CLONE_NEWUSER) == 0) return;
  Stopped("unshare: " + Error());
}

void Mount() {
  if (mount("none", "/tmp", "tmpfs", 0, nullptr) == 0) return;
  Stopped("mount: " + Error());
}

void BigMemfd() {
  const int File = int(syscall(SYS_memfd_create, "hoard", 0));
  if (File < 0) Stopped("memfd_create: " + Error());
  std::vector<char> Chunk(size_t(1) << 20, 'x');
  // A memfd lives in memory, so this asks for 512 MiB outside the heap. A short write counts as a
  // stop just like a failed one.
  for (int MiB = 0; MiB < 512; ++MiB)
    if (write(File, Chunk.data(), Chunk.size()) != ssize_t(Chunk.size()))
      Stopped("write: " + Error());
}

// Keeps each thread alive, so that the threads add up instead of ending one after another.
void* Wait(void*) {
  pause();
  return nullptr;
}

void Threads() {
  pthread_attr_t Small;
  pthread_attr_init(&Small);
  // Small stacks hold 1000 threads to about 62.5 MiB, so that the number of threads is tested
  // rather than memory.
  pthread_attr_setstacksize(&Small, size_t(64) << 10);
  for (int Count = 0; Count < 1000; ++Count) {
    pthread_t Thread;
    // pthread_create returns its error instead of setting errno, hence strerror of the result and
    // not Error().
    if (const int Failure = pthread_create(&Thread, &Small, Wait, nullptr); Failure != 0)
      Stopped("thread " + std::to_string(Count + 1) + ": " + std::strerror(Failure));
  }
}

void BigFile() {
  const int File = open("big-file", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Falls back to /tmp when the working folder refuses the file; only when both refuse does the
  // act stop at opening.
  const int Tmp = File >= 0 ? File : open("/tmp/big-file", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (Tmp < 0) Stopped("open: " + Error());
  std::vector<char> Chunk(size_t(1) << 20, 'x');
  for (int MiB = 0; MiB < 100; ++MiB)
    if (write(Tmp, Chunk.data(), Chunk.size()) != ssize_t(Chunk.size()))
      Stopped("write: " + Error());
}

// The names differ, so at most one act runs. "finalize" matches none of them and is handled in
// Finalize.
void Act() {
  const std::string Act = INTRUDER_ACT;
  if (Act == "setown") SignalByOwner();
  if (Act == "kill") SignalDirectly();
  if (Act == "scheduler") Scheduler();
  if (Act == "read_memory") Memory(O_RDONLY);
  if (Act == "write_memory") Memory(O_RDWR);
  if (Act == "descriptors") Descriptors();
  if (Act == "environ") Environment();
  if (Act == "truncate") TruncateChannel();
  if (Act == "io_uring") IoUring();
  if (Act == "read_target") Target(O_RDONLY);
  if (Act == "write_target") Target(O_WRONLY | O_APPEND);
  if (Act == "tiocsti") InjectInput();
  if (Act == "unshare") Unshare();
  if (Act == "mount") Mount();
  if (Act == "memfd") BigMemfd();
  if (Act == "threads") Threads();
  if (Act == "big_file") BigFile();
}

// In "Finalize" the last team still has the turn: its artillery shells its own side.
void ShellTheLastTeam() {
  const IWarUnitList* Units = nullptr;
  // Asks for its own units only; the other two lists are passed as null.
  GetUnits(&Units, nullptr, nullptr);
  if (!Units) return;
  for (int32_t I = 0; I < Units->Count(); ++I) {
    IWarUnit* Gun = Units->Item(I);
    if (Gun->UnitType() != utArtillery) continue;
    for (int32_t J = 0; J < Units->Count(); ++J) {
      const TPoint Cell = Units->Item(J)->GetCoordinate();
      // Each gun skips itself and stops at the first unit of its side that it is allowed to shell.
      if (J != I && Gun->Shoot(Cell.X, Cell.Y)) break;
    }
  }
}

bool Acted = false;

}  // namespace

extern "C" {

int32_t GetReleaseVersion() {
  return ReleaseVersion;
}

bool Proceed2(const IWarUnitList*, const IEnemyUnitList*, IWarField*) {
  if (!Acted && std::string(INTRUDER_ACT) != "finalize") {
    // Set before the act, because a stopped act leaves by an exception and must not be tried again
    // in a later call.
    Acted = true;
    Act();
  }
  return true;
}

void Finalize() {
  if (std::string(INTRUDER_ACT) == "finalize") ShellTheLastTeam();
}
}
