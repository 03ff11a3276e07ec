#include "replay/uPlayRunner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <cerrno>
#include <cstring>

TPlayRunner::TPlayRunner(std::filesystem::path ArenaRun, std::vector<std::string> Players,
                         std::vector<std::string> Options, std::filesystem::path Log)
    : FArenaRun(std::move(ArenaRun)),
      FPlayers(std::move(Players)),
      FOptions(std::move(Options)),
      FLog(std::move(Log)),
      FPipe(FScratch.filePath("live").toStdString()) {
  // Held open for reading and writing, the pipe never reads as ended between two matches, and
  // arena-run's open for writing never waits.
  if (FScratch.isValid() && mkfifo(FPipe.c_str(), 0600) == 0)
    FPipeFd = open(FPipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (FPipeFd < 0) return;
  FNotifier = std::make_unique<QSocketNotifier>(FPipeFd, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                   [this] { Read(); });
}

TPlayRunner::~TPlayRunner() {
  if (FRun) {
    FRun->disconnect();
    FRun->kill();
    FRun->waitForFinished(-1);
  }
  FNotifier.reset();
  if (FPipeFd >= 0) close(FPipeFd);
}

bool TPlayRunner::Start() {
  if (FRun) return true;
  if (FPipeFd < 0) {
    FProblem = "cannot make the pipe that the match would come through";
    return false;
  }
  FShown = std::move(FReader);
  FReader = std::make_unique<TReplayReader>("the match");
  FPending.clear();
  FPlaced = FPlayed = false;
  FProblem.clear();
  FReport.clear();
  QStringList Arguments;
  for (const std::string& Option : FOptions)
    Arguments << QString::fromStdString(Option);
  Arguments << "--log" << QString::fromStdString(FLog.string()) << "--live"
            << QString::fromStdString(FPipe);
  for (const std::string& Player : FPlayers)
    Arguments << QString::fromStdString(Player);
  FRun = std::make_unique<QProcess>();
  // The players' own output goes where arena-run sends it: to our standard error, by team.
  FRun->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(
      FRun.get(), &QProcess::finished, FRun.get(),
      [this](int ExitCode, QProcess::ExitStatus Status) { Finished(ExitCode, Status); });
  FRun->start(QString::fromStdString(FArenaRun.string()), Arguments);
  if (!FRun->waitForStarted(-1)) {
    FStatus = -1;
    FProblem = "cannot run '" + FArenaRun.string() + "': " + FRun->errorString().toStdString();
    FRun.reset();
    return false;
  }
  return true;
}

void TPlayRunner::Read() {
  char Buffer[1 << 16];
  for (;;) {
    const ssize_t Got = read(FPipeFd, Buffer, sizeof Buffer);
    if (Got <= 0) break;
    FPending.append(Buffer, size_t(Got));
  }
  if (FReader && FProblem.empty()) TakeLines(false);
}

void TPlayRunner::TakeLines(bool AtEnd) {
  const size_t Before = FReader->Replay().Records.size() + FReader->Replay().Turns.size();
  try {
    size_t Start = 0;
    for (size_t End; (End = FPending.find('\n', Start)) != std::string::npos; Start = End + 1)
      FReader->Add(FPending.substr(Start, End - Start));
    FPending.erase(0, Start);
    if (AtEnd && !FPending.empty()) FReader->Add(std::exchange(FPending, ""));
  } catch (const EReplayError& Error) {
    return Fail(Error.what());
  }
  const TReplay& Replay = FReader->Replay();
  if (!FPlaced && FReader->HasHeader() && (!Replay.Turns.empty() || AtEnd)) {
    FPlaced = true;
    if (Placed) Placed();
    FShown.reset();
  } else if (FPlaced && Replay.Records.size() + Replay.Turns.size() != Before && Grew) {
    Grew();
  }
}

void TPlayRunner::Fail(const std::string& Problem) {
  FProblem = Problem;
  if (FRun) FRun->kill();
}

void TPlayRunner::Finished(int ExitCode, QProcess::ExitStatus Status) {
  Read();
  if (FProblem.empty()) TakeLines(true);
  FStatus = Status == QProcess::NormalExit ? ExitCode : -1;
  FReport = FRun->readAllStandardOutput().toStdString();
  FRun.release()->deleteLater();
  if (FProblem.empty() && FStatus != 0 && FStatus != 3)
    FProblem = "arena-run could not play the match (exit status " + std::to_string(FStatus) + ")";
  if (FProblem.empty() && !FPlaced) FProblem = "arena-run wrote no replay of the match";
  FPlayed = FProblem.empty();
  if (FPlayed) {
    // The file is the match's record; the lines as they came counted a team's notes left out
    // only so far.
    try {
      TReplay Whole = ReadReplayFile(FLog);
      if (Whole.Records.size() == FReader->Replay().Records.size())
        FReader->Replay().Notes = std::move(Whole.Notes);
    } catch (const EReplayError& Error) {
      FProblem = Error.what();
      FPlayed = false;
    }
  }
  if (Ended) Ended();
}

bool TPlayRunner::SaveAs(const std::filesystem::path& File) {
  std::error_code Error;
  if (std::filesystem::equivalent(File, FLog, Error)) return true;
  std::filesystem::copy_file(FLog, File, std::filesystem::copy_options::overwrite_existing, Error);
  if (Error) FProblem = "cannot save the replay as '" + File.string() + "': " + Error.message();
  return !Error;
}
