// A protocol player at the match: a program of any language, started with a line channel on its
// standard input and output and served through the same host side as a player library, under
// the same budgets, limits and sandbox. Whatever goes wrong (death, silence past the budget, a
// line that breaks the protocol) becomes a fault reason for the match driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player_process/uPlayerProcess.h"
#include "player_process/uPlayerSeat.h"
#include "protocol/uLineProcess.h"
#include "protocol/uProtocolSession.h"

class TProtocolSeat;
class TUnitManager;

// What starting a protocol player found: a refusal when the program cannot be started, a fault
// when it broke the protocol or died before its hello was done.
using TProtocolLaunch = TSeatLaunch<TProtocolSeat>;

// A protocol player started and greeted, its answer to the hello not read yet.
struct TStartedProtocolPlayer {
  std::unique_ptr<TProtocolSeat> Seat;
  std::string Refusal;
  TFaultReason Fault;
};

// Starts the player named Text ("cmd:PROGRAM ARGS...") for Team and says hello with Team's army
// and the field, as the match's unit manager Manager holds them.
TStartedProtocolPlayer StartProtocolPlayer(const TProcessOptions& Options, const std::string& Text,
                                           int32_t Team, TUnitManager& Manager);
// Reads the started player's answer to the hello, within the setup budget counted from its start;
// starting and reading apart let both players of a match start at once.
TProtocolLaunch FinishProtocolLaunch(TStartedProtocolPlayer Started);
// Both in one.
TProtocolLaunch LaunchProtocolPlayer(const TProcessOptions& Options, const std::string& Text,
                                     int32_t Team, TUnitManager& Manager);

class TProtocolSeat final : public TPlayerSeat {
 public:
  ~TProtocolSeat() override;
  TProtocolSeat(const TProtocolSeat&) = delete;
  TProtocolSeat& operator=(const TProtocolSeat&) = delete;

  const std::string& FileName() const override { return FName; }
  // The protocol offers every entry point; a program that has nothing to do simply says "done".
  bool HasPlace() const override { return true; }
  bool HasInitialize() const override { return true; }
  bool HasFinalize() const override { return true; }

  TFaultReason Initialize() override;
  TFaultReason Place(int32_t Team, const IWarUnitList* YourUnits, IWarField* WarField) override;
  TFaultReason Proceed(const IWarUnitList* YourUnits, const IEnemyUnitList* EnemyUnits,
                       IWarField* WarField) override;
  TFaultReason Finalize() override;

  TPlayerHost& Host() { return FHost; }

 private:
  friend TStartedProtocolPlayer StartProtocolPlayer(const TProcessOptions&, const std::string&,
                                                    int32_t, TUnitManager&);
  friend TProtocolLaunch FinishProtocolLaunch(TStartedProtocolPlayer);
  TProtocolSeat(const TProcessOptions& Options, std::string Name, int32_t Team);

  // Serves Entry, whose line is Line, and hands on the notes its player wrote.
  TFaultReason Serve(TEntry Entry, const std::string& Line);
  // Sends Line, then answers the player's requests until it says "done", its notes going to its
  // output as if it had written them there; Where names the entry in reasons ("turn 12").
  TFaultReason Exchange(const std::string& Line, TEntry Entry, const std::string& Where);
  // Learns which process runs the player's program, and meters loading there.
  void Identify(TCallMeter& Loading);
  // The session's reply to one line of the player.
  TProtocolReply Take(const std::string& Line);
  // Writes one line within the deadline; a fault reason when the player did not take it.
  TFaultReason Write(const std::string& Line, const std::string& Where, const TCallMeter& Meter);
  // Reads one line within the deadline; a fault reason when none came.
  TFaultReason Read(std::string& Line, int32_t Number, const std::string& Where,
                    const TCallMeter& Meter);
  TFaultReason Fail(std::string Reason);
  TFaultReason Ended(const std::string& Where);

  TProcessOptions FOptions;
  std::string FName;
  int32_t FTeam;
  TPlayerHost FHost;
  TProtocolSession FSession{FHost};
  std::unique_ptr<TLineProcess> FProcess;
  int32_t FRound = 0;
  std::string FLastDone;    // the entry whose "done" came last, for a line written after it
  TProcessorClock FPlayer;  // of the process that runs the player's program, once known
  TFaultReason FFault;      // once it has faulted, every later call answers the same
  std::unique_ptr<TPlayerOutput> FOutput;
  std::unique_ptr<TRefusalRecord> FRefusals;
};
