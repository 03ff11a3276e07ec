/*
 * Moves a player's output from a pipe to its log and keeps a bounded copy for the host. The copier
 * thread waits in CopyWhileOpen and drains the pipe through ReadAvailable, which both keeps the
 * bytes in FWritten and logs them. Take drains the pipe in the same way from the host's thread, so
 * FLock guards the kept text, the unfinished line and the reading itself. Text given through Add
 * goes to FGiven and is placed ahead of the piped text when taken.
 */
#include "player_process/uPlayerOutput.h"

#include "player_process/uDescriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The longest piece of a player's output that goes to the log as one line; a longer line is cut
// into pieces of this size, each with the prefix.
constexpr size_t LongestOutputLine = 4096;

// A write may take only part of the text, so the rest is tried again; on a real error the
// remainder is dropped and the player's match goes on.
void WriteAll(int Descriptor, const std::string& Text) {
  for (size_t Done = 0; Done < Text.size();) {
    const ssize_t Written = write(Descriptor, Text.data() + Done, Text.size() - Done);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return;
    Done += size_t(Written);
  }
}

}  // namespace

std::unique_ptr<TPlayerOutput> TPlayerOutput::Open(int Log, int32_t Team, std::string& Problem) {
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0) {
    Problem = std::string("no pipe: ") + std::strerror(errno);
    // The log belongs to this call from the start, so it is closed even when no object comes to
    // own it.
    if (Log >= 0) close(Log);
    return nullptr;
  }
  // Only the read end is non-blocking: ReadAvailable reads until the pipe is empty and would
  // otherwise hang there while holding FLock.
  fcntl(Pipe[0], F_SETFL, O_NONBLOCK);
  return std::unique_ptr<TPlayerOutput>(
      new TPlayerOutput(Pipe[0], RaisedDescriptor(Pipe[1]), Log, Team));
}

TPlayerOutput::TPlayerOutput(int ReadEnd, int WriteEnd, int Log, int32_t Team)
    : FReadEnd(ReadEnd),
      FWriteEnd(WriteEnd),
      FLog(Log),
      FPrefix("[team " + std::to_string(Team) + "] "),
      FCopier([this] { CopyWhileOpen(); }) {}

TPlayerOutput::~TPlayerOutput() {
  CloseWriteEnd();
  Stop();
  // The thread uses both the read end and the log, so they may be closed only after the join.
  FCopier.join();
  close(FReadEnd);
  if (FLog >= 0) close(FLog);
}

void TPlayerOutput::CloseWriteEnd() {
  if (FWriteEnd >= 0) close(FWriteEnd);
  FWriteEnd = -1;
}

TPlayerText TPlayerOutput::Take() {
  std::lock_guard Guard(FLock);
  // The thread may not have woken yet for the last bytes, so they are read here rather than waited
  // for.
  ReadAvailable();
  TPlayerText Taken = std::exchange(FGiven, TPlayerText{});
  // The bound holds for the joined text: 700 KiB given and 500 KiB written keep 1024 KiB, and the
  // other 176 KiB are added to the lost bytes.
  Taken.Keep(FWritten.Text.data(), FWritten.Text.size());
  Taken.LostBytes += FWritten.LostBytes;
  Taken.LostLines += FWritten.LostLines;
  FWritten = TPlayerText{};
  return Taken;
}

void TPlayerOutput::Add(const std::string& Text) {
  std::lock_guard Guard(FLock);
  FGiven.Keep(Text.data(), Text.size());
  if (FLog >= 0) {
    WriteAll(FLog, Text);
    return;
  }
  std::string Lines;
  for (size_t Start = 0, End; Start < Text.size(); Start = End + 1) {
    // Without a last line feed find gives npos, which is cut to the size: "a\nb" logs two lines,
    // and "a\n" only one.
    End = std::min(Text.find('\n', Start), Text.size());
    Lines += FPrefix + Text.substr(Start, End - Start) + "\n";
  }
  WriteAll(STDERR_FILENO, Lines);
}

void TPlayerOutput::CopyWhileOpen() {
  for (bool Open = true; Open;) {
    pollfd Poll[2] = {{FReadEnd, POLLIN, 0}, {FStop.Descriptor(), POLLIN, 0}};
    if (poll(Poll, 2, -1) < 0 && errno != EINTR) break;
    std::lock_guard Guard(FLock);
    // The pipe is read before the stop is looked at, so what it held at the stop is still taken
    // in.
    Open = ReadAvailable() && !(Poll[1].revents & POLLIN);
  }
  std::lock_guard Guard(FLock);
  // A last line without a line feed would otherwise never reach the log.
  if (FLog < 0 && !FPartialLine.empty()) WriteAll(STDERR_FILENO, FPrefix + FPartialLine + "\n");
  FPartialLine.clear();
}

bool TPlayerOutput::ReadAvailable() {
  char Buffer[65536];
  for (;;) {
    const ssize_t Read = read(FReadEnd, Buffer, sizeof Buffer);
    if (Read > 0) {
      FWritten.Keep(Buffer, size_t(Read));
      Log(Buffer, size_t(Read));
      continue;
    }
    if (Read < 0 && errno == EINTR) continue;
    // An empty pipe gives EAGAIN and means more may come; 0 is the end of the pipe, and any other
    // error ends the copying too.
    return Read < 0 && errno == EAGAIN;
  }
}

void TPlayerText::Keep(const char* Bytes, size_t Size) {
  const size_t Limit = TPlayerOutput::KeptLimit;
  // The inner minimum keeps the unsigned difference from wrapping. With 1048570 bytes kept and 10
  // arriving, 6 fit under 1048576 and 4 are counted as lost.
  const size_t Kept = std::min(Size, Limit - std::min(Limit, Text.size()));
  Text.append(Bytes, Kept);
  LostBytes += int64_t(Size - Kept);
  LostLines += std::count(Bytes + Kept, Bytes + Size, '\n');
}

void TPlayerOutput::Log(const char* Bytes, size_t Size) {
  if (FLog >= 0) {
    WriteAll(FLog, std::string(Bytes, Size));
    return;
  }
  // A line longer than LongestOutputLine, or one that never ends, is logged in pieces rather
  // than kept without end.
  std::string Lines;
  for (size_t I = 0; I < Size; ++I) {
    FPartialLine += Bytes[I];
    if (Bytes[I] != '\n' && FPartialLine.size() < LongestOutputLine) continue;
    Lines += FPrefix + FPartialLine;
    if (Bytes[I] != '\n') Lines += '\n';
    FPartialLine.clear();
  }
  WriteAll(STDERR_FILENO, Lines);
}
