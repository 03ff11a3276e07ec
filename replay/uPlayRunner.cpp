/*
 * Runs an external program to its end, blocking the caller, and turns the log file it leaves into
 * the replay held here. Exit statuses 0 and 3 both go on to reading the log; other outcomes leave
 * a reason in FProblem and the held replays untouched. SaveAs copies that same log file, so it
 * follows a Play.
 */
#include "replay/uPlayRunner.h"

#include <QProcess>
#include <QStringList>

TPlayRunner::TPlayRunner(std::filesystem::path ArenaRun, std::vector<std::string> Players,
                         std::vector<std::string> Options, std::filesystem::path Log)
    : FArenaRun(std::move(ArenaRun)),
      FPlayers(std::move(Players)),
      FOptions(std::move(Options)),
      FLog(std::move(Log)) {}

bool TPlayRunner::Play() {
  QStringList Arguments;
  for (const std::string& Option : FOptions)
    Arguments << QString::fromStdString(Option);
  Arguments << "--log" << QString::fromStdString(FLog.string());
  for (const std::string& Player : FPlayers)
    Arguments << QString::fromStdString(Player);
  QProcess Run;
  // The players' own output goes where arena-run sends it: to our standard error, by team.
  Run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  Run.start(QString::fromStdString(FArenaRun.string()), Arguments);
  // A match is over when its players are done; each has its budgets, so this ends.
  if (!Run.waitForStarted(-1) || !Run.waitForFinished(-1)) {
    FStatus = -1;
    FProblem = "cannot run '" + FArenaRun.string() + "': " + Run.errorString().toStdString();
    return false;
  }
  FStatus = Run.exitStatus() == QProcess::NormalExit ? Run.exitCode() : -1;
  FReport = Run.readAllStandardOutput().toStdString();
  if (FStatus != 0 && FStatus != 3) {
    FProblem = "arena-run could not play the match (exit status " + std::to_string(FStatus) + ")";
    return false;
  }
  try {
    auto Read = std::make_unique<TReplay>(ReadReplayFile(FLog));
    // The log is parsed before either pointer moves, so an EReplayError leaves both replays as
    // they were. This move frees the replay from two matches ago.
    FShown = std::move(FReplay);
    FReplay = std::move(Read);
  } catch (const EReplayError& Error) {
    FProblem = Error.what();
    return false;
  }
  return true;
}

bool TPlayRunner::SaveAs(const std::filesystem::path& File) {
  std::error_code Error;
  // Saving onto the log itself needs no copy. A failed comparison does not matter, as copy_file
  // sets Error anew.
  if (std::filesystem::equivalent(File, FLog, Error)) return true;
  std::filesystem::copy_file(FLog, File, std::filesystem::copy_options::overwrite_existing, Error);
  if (Error) FProblem = "cannot save the replay as '" + File.string() + "': " + Error.message();
  return !Error;
}
