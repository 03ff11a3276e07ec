// The arena's side of the player protocol against the real rules: each line a player may write,
// the answer it gets through the player's host side, and the lines that break the protocol.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "maps/uStandardMap.h"
#include "match/uHostExports.h"
#include "model/uWarField.h"
#include "protocol/uProtocolSession.h"
#include "rules/uUnitManager.h"

namespace {

// Team 1: a soldier on (2, 1) and a tank on (2, 6); team 2: a soldier on (3, 1), which team 1's
// soldier sees. Team 1 has the turn. Handles: the field 1, team 1's units 2 and 3, the two lists
// of the turn 4 and 5, the enemy soldier 6.
struct TTurn {
  // The order counts: the units are on the field before the session sees them, and Hello runs
  // before Proceed, so that the army gets handles 2 and 3 and the lists and the enemy get the
  // later ones. The tests write these numbers out, so another unit or another order here changes
  // their expected lines.
  TTurn() {
    LayStandardMap(*Field);
    Manager->AddUnit(utSoldier, {2, 1}, 1);
    Manager->AddUnit(utTank, {2, 6}, 1);
    Manager->AddUnit(utSoldier, {3, 1}, 2);
    SetMatchUnitManager(Manager);
    Manager->SetTeamTurn(1);
    HelloLine = Session.Hello(1, Manager->GetTeamUnitsList(1), *Field);
    ProceedLine =
        Session.Proceed(1, Manager->GetTeamUnitsList(1), Manager->GetVisibleUnitsList(1), *Field);
  }

  // Flattens the three kinds of reply into one string that a table can hold: an answer is its bare
  // line, the end of the turn is "done", and a breach is "break: " and its problem. A reply of
  // some further kind would make std::get throw.
  std::string Reply(const std::string& Line) {
    const TProtocolReply Reply = Session.Take(Line);
    if (const auto* Answer = std::get_if<TProtocolAnswer>(&Reply)) return Answer->Line;
    if (std::holds_alternative<TProtocolDone>(Reply)) return "done";
    return "break: " + std::get<TProtocolBreak>(Reply).Problem;
  }

  // Members are built in the order they are declared: Manager takes Field and Session takes Host,
  // so each must stand after the one it uses. All four exist before the constructor's body runs.
  TWarField* Field = new TWarField(8, 8);
  TUnitManager* Manager = new TUnitManager(Field);
  TPlayerHost Host;
  TProtocolSession Session{Host};
  std::string HelloLine;
  std::string ProceedLine;
};

TEST(ProtocolSession, TheHelloCarriesTheTeamTheTerrainAndTheArmy) {
  TTurn Turn;
  const auto Hello = nlohmann::json::parse(Turn.HelloLine);
  EXPECT_EQ(Hello.at("protocol"), 1);
  EXPECT_EQ(Hello.at("release"), ReleaseVersion);
  EXPECT_EQ(Hello.at("team"), 1);
  EXPECT_EQ(Hello.at("field").at("height"), 8);
  EXPECT_EQ(Hello.at("field").at("width"), 8);
  // (3, 2) is a lake and (2, 3) a forest, so a terrain table with x and y swapped would fail here.
  EXPECT_EQ(Hello.at("field").at("terrain").at(3).at(2), "tLake") << "terrain[x][y]";
  EXPECT_EQ(Hello.at("field").at("terrain").at(2).at(3), "tForest");
  EXPECT_EQ(Hello.at("field").at("terrain").at(1).at(3), "tField");
  EXPECT_EQ(Hello.at("army"), nlohmann::json::parse(R"([{"unit":2,"kind":"utSoldier"},
                                                          {"unit":3,"kind":"utTank"}])"));
  // Compared as text, so the order of the keys and the lack of spaces count too. The enemy is 6
  // and not 4 because the turn's two lists took 4 and 5.
  EXPECT_EQ(Turn.ProceedLine, R"({"entry":"Proceed2","round":1,"own":[2,3],"enemies":[6]})");
}

TEST(ProtocolSession, TheAnswerToTheHelloNamesTheProtocolAndTheRelease) {
  TTurn Turn;
  // Another protocol is refused, but release 2 is handed back as a value, so TakeHello leaves the
  // judgement of the release to its caller. Under "carry" a repeated name and an empty list are
  // both accepted, while commands and queries that are not about a unit are refused by name.
  const struct {
    const char* Line;
    std::string Expected;
  } Cases[] = {
      {R"({"protocol":1,"release":1})", "release 1"},
      {R"({"protocol":1,"release":2})", "release 2"},
      {R"({"protocol":2,"release":1})", "speaks protocol 2; the arena speaks 1"},
      {R"({"release":1})", "wants \"protocol\" as an integer"},
      {R"(hello)", "is not JSON"},
      {R"({"protocol":1,"release":1,"carry":["Health","GetCoordinate","Health"]})", "release 1"},
      {R"({"protocol":1,"release":1,"carry":[]})", "release 1"},
      {R"({"protocol":1,"release":1,"carry":"Health"})",
       "wants \"carry\" as a list of unit queries"},
      {R"({"protocol":1,"release":1,"carry":["Move"]})",
       "names \"Move\" under \"carry\", which is no unit query"},
      {R"({"protocol":1,"release":1,"carry":["Height"]})",
       "names \"Height\" under \"carry\", which is no unit query"},
      {R"({"protocol":1,"release":1,"carry":["GetUnits"]})",
       "names \"GetUnits\" under \"carry\", which is no unit query"},
      {R"({"protocol":1,"release":1,"carry":[3]})", "names 3 under \"carry\""},
  };
  for (const auto& Case : Cases) {
    // The variant holds the release on success and the break otherwise. One session takes all the
    // lines in turn, so a refused hello must not spoil the next one.
    const auto Taken = Turn.Session.TakeHello(Case.Line);
    const std::string Got = std::holds_alternative<int32_t>(Taken)
                                ? "release " + std::to_string(std::get<int32_t>(Taken))
                                : std::get<TProtocolBreak>(Taken).Problem;
    EXPECT_TRUE(Got.starts_with(Case.Expected)) << Case.Line << " -> " << Got;
  }
}

// In order: each line changes what the next ones see, as the same calls do in process.
TEST(ProtocolSession, EveryRequestGetsTheAnswerOfTheSameCall) {
  TTurn Turn;
  // The missed shot at (4, 5) costs the tank nothing: it still moves afterwards, from (2, 6) up to
  // (2, 5) and left to (1, 5), the cell asked for next. The soldier's hit leaves it usDone, so its
  // move is refused. A refused command is still an ordinary answer, not a break, and commands list
  // the visible enemies again, with the enemy soldier keeping handle 6. Queries outside the field
  // or about an enemy's move points answer tError and -1.
  const struct {
    const char* Line;
    const char* Expected;
  } Steps[] = {
      {R"({"call":"GetCoordinate","unit":6})", R"({"answer":[3,1]})"},
      {R"({"call":"GetUnitType","unit":6})", R"({"answer":"utSoldier"})"},
      {R"({"call":"MovePoints","unit":6})", R"({"answer":-1})"},
      {R"({"call":"MovePoints","unit":3})", R"({"answer":3})"},
      {R"({"call":"Health","unit":3})", R"({"answer":9})"},
      {R"({"call":"UnitState","unit":2})", R"({"answer":"usReady"})"},
      {R"({"call":"IsPlaced","unit":2})", R"({"answer":true})"},
      {R"({"call":"ShotPower","unit":2})", R"({"answer":0})"},
      {R"({"call":"Team","unit":6})", R"({"answer":2})"},
      {R"({"call":"Height"})", R"({"answer":8})"},
      {R"({"call":"Terrain","x":3,"y":3})", R"({"answer":"tForest"})"},
      {R"({"call":"Terrain","x":8,"y":0})", R"({"answer":"tError"})"},
      {R"({"call":"Count","list":"enemies"})", R"({"answer":1})"},
      {R"({"call":"Item","list":"own","index":1})", R"({"answer":3})"},
      {R"({"call":"Shoot","unit":3,"x":4,"y":5})", R"({"answer":false,"enemies":[6]})"},
      {R"({"call":"Shoot","unit":2,"x":3,"y":1})", R"({"answer":true,"enemies":[6]})"},
      {R"({"call":"GetHealth","unit":6})", R"({"answer":4})"},
      {R"({"call":"UnitState","unit":2})", R"({"answer":"usDone"})"},
      {R"({"call":"Move","unit":2,"direction":"dDown"})", R"({"answer":false,"enemies":[6]})"},
      {R"({"call":"Move","unit":3,"direction":"dUp"})", R"({"answer":true,"enemies":[6]})"},
      {R"({"call":"Move","unit":3,"direction":"dLeft"})", R"({"answer":true,"enemies":[6]})"},
      {R"({"call":"GetCoordinate","unit":3})", R"({"answer":[1,5]})"},
      {R"({"call":"GetUnits"})", R"({"answer":{"own":[2,3],"enemies":[6]}})"},
      {R"({"call":"GetReleaseVersion"})", R"({"answer":1})"},
      {R"({"call":"Place","unit":2,"coordinate":[0,0]})", R"({"answer":false,"enemies":[6]})"},
      {R"({"call":"done"})", "done"},
  };
  for (const auto& Step : Steps)
    EXPECT_EQ(Turn.Reply(Step.Line), Step.Expected) << Step.Line;
}

// Each carried answer against the same query asked at once: the commands change the soldier's
// health (hit by its own tank), the tank's cell, move points and state, and the enemy's health.
TEST(ProtocolSession, CarriedAnswersAreThoseOfTheQueriesAskedAtOnce) {
  TTurn Turn;
  // TTurn has already sent its turn line, so the choice of queries shows first in the Proceed
  // called below. The two raw strings join into one JSON line.
  ASSERT_TRUE(std::holds_alternative<int32_t>(Turn.Session.TakeHello(
      R"({"protocol":1,"release":1,"carry":["GetCoordinate","GetHealth","GetUnitType",)"
      R"("MovePoints","UnitState","Health","IsPlaced"]})")));
  std::vector<nlohmann::json> Carried;
  // Must run right after the message it is given, before another command, since it asks the same
  // queries of the live state. "units" is the key to the other rows: with [2,3,6], place 1 of each
  // row belongs to the tank, unit 3.
  const auto Check = [&](const std::string& Line) {
    const nlohmann::json Message = nlohmann::json::parse(Line);
    const nlohmann::json& Units = Message.at("carried").at("units");
    EXPECT_EQ(Units, nlohmann::json::parse("[2,3,6]")) << "own units first, each unit once";
    for (const auto& [Query, Answers] : Message.at("carried").items()) {
      if (Query == "units") continue;
      // Stops before the loop could index past the end of a row that is too short.
      ASSERT_EQ(Answers.size(), Units.size()) << Query;
      for (size_t I = 0; I < Units.size(); ++I) {
        const std::string Asked = nlohmann::json{{"call", Query}, {"unit", Units[I]}}.dump();
        // The exact match also shows that a plain query's answer has no "enemies" or "carried" of
        // its own.
        EXPECT_EQ(Turn.Reply(Asked), nlohmann::json({{"answer", Answers[I]}}).dump()) << Line;
      }
    }
    // Kept so that the first and the last state can be compared at the end.
    Carried.push_back(Message.at("carried"));
  };
  // A second Proceed for the same turn: the units keep the handles they got in the constructor.
  Check(Turn.Session.Proceed(1, Turn.Manager->GetTeamUnitsList(1),
                             Turn.Manager->GetVisibleUnitsList(1), *Turn.Field));
  const struct {
    const char* Line;
    const char* Answer;
  } Commands[] = {
      // The enemy soldier loses health.
      {R"({"call":"Shoot","unit":2,"x":3,"y":1})", "true"},
      // The tank to (2, 5), then into the forest on (2, 4), where it has no move points left.
      {R"({"call":"Move","unit":3,"direction":"dUp"})", "true"},
      {R"({"call":"Move","unit":3,"direction":"dUp"})", "true"},
      {R"({"call":"Move","unit":3,"direction":"dRight"})", "false"},
      // Through the forest onto its own soldier.
      {R"({"call":"Shoot","unit":3,"x":2,"y":1})", "true"},
  };
  for (const auto& Command : Commands) {
    const std::string Answer = Turn.Reply(Command.Line);
    // The move that fails must carry the answers as well, so this prefix is the same for "true"
    // and "false".
    EXPECT_TRUE(Answer.starts_with(R"({"answer":)" + std::string(Command.Answer) +
                                   R"(,"enemies":[6],"carried":)"))
        << Answer;
    Check(Answer);
  }
  // Places 2, 0 and 1 are the enemy soldier, the own soldier and the tank, which went from (2, 6)
  // to (2, 4). Without these differences the checks above could pass on answers that were carried
  // once and not renewed.
  EXPECT_NE(Carried.front().at("GetHealth").at(2), Carried.back().at("GetHealth").at(2));
  EXPECT_NE(Carried.front().at("Health").at(0), Carried.back().at("Health").at(0));
  EXPECT_NE(Carried.front().at("GetCoordinate").at(1), Carried.back().at("GetCoordinate").at(1));
}

TEST(ProtocolSession, ALineThatBreaksTheProtocolSaysHowAndChangesNothing) {
  TTurn Turn;
  // Numbers are not converted: "3" in quotes is refused, and so is 4294967296, which is 2^32 and
  // would become 0 if cut to 32 bits. Directions go by name, so 0 is refused too. Item takes 0 up
  // to the count less one: index 1 of one enemy is past the end, and -1 is caught as well.
  const struct {
    const char* Line;
    const char* Problem;
  } Cases[] = {
      {R"(not json)", "is not JSON: parse error at line 1, column 2"},
      {R"({"call":"Move","unit":2,)", "is not JSON: "},
      {R"([1,2])", "is not a JSON object"},
      {R"({})", "has no \"call\""},
      {R"({"call":"Fly","unit":2})", "asks for \"Fly\", which is no request"},
      {R"({"call":"AddRef","unit":2})", "asks for \"AddRef\", which is no request"},
      {R"({"call":"GetHealth","unit":99})", "names no unit it was given: 99"},
      {R"({"call":"GetHealth"})", "wants \"unit\" as an integer"},
      {R"({"call":"Move","unit":6,"direction":"dLeft"})", "commands unit 6, which is not its own"},
      {R"({"call":"Item","list":"enemies","index":1})", "asks for item 1 of a list of 1"},
      {R"({"call":"Item","list":"own","index":-1})", "asks for item -1 of a list of 2"},
      {R"({"call":"Count","list":"all"})", "wants \"list\" as \"own\" or \"enemies\""},
      {R"({"call":"Move","unit":2,"direction":"dNorth"})",
       "wants \"direction\" as one of dRight, dLeft, dUp, dDown"},
      {R"({"call":"Move","unit":2,"direction":0})",
       "wants \"direction\" as one of dRight, dLeft, dUp, dDown"},
      {R"({"call":"Shoot","unit":2,"x":"3","y":1})", "wants \"x\" as an integer"},
      {R"({"call":"Shoot","unit":2,"x":3,"y":4294967296})", "wants \"y\" as an integer"},
      {R"({"call":"Place","unit":2,"coordinate":[0]})", "wants \"coordinate\" as a cell [x, y]"},
  };
  for (const auto& Case : Cases) {
    const std::string Got = Turn.Reply(Case.Line);
    // Only the start is compared, because the JSON parser adds its own words after the position.
    EXPECT_TRUE(Got.starts_with(std::string("break: ") + Case.Problem))
        << Case.Line << " -> " << Got;
  }
  // The session still answers after all these breaks, and the soldier, which several of the lines
  // tried to command, has its cell and both its move points.
  EXPECT_EQ(Turn.Reply(R"({"call":"GetCoordinate","unit":2})"), R"({"answer":[2,1]})");
  EXPECT_EQ(Turn.Reply(R"({"call":"MovePoints","unit":2})"), R"({"answer":2})");
}

TEST(ProtocolSession, PlacementLendsOnlyTheOwnList) {
  TWarField* Field = new TWarField(8, 8);
  LayStandardMap(*Field);
  TUnitManager* Manager = new TUnitManager(Field);
  // Added without a cell, the soldier is unplaced, which is why its coordinate reads [-1,-1]
  // below.
  Manager->AddUnit(utSoldier, 2);
  SetMatchUnitManager(Manager);
  // Team 0 means that neither side has the turn, as during placement; the move below is therefore
  // refused, and GetUnits, which gives the lists of the turn, finds both empty.
  Manager->SetTeamTurn(0);
  TPlayerHost Host;
  TProtocolSession Session(Host);
  // The returned line is not needed, but the call is: it gives the soldier handle 2, which the
  // lines below use.
  Session.Hello(2, Manager->GetTeamUnitsList(2), *Field);
  EXPECT_EQ(Session.PlaceUnits(2, Manager->GetTeamUnitsList(2), *Field),
            R"({"entry":"PlaceUnits","team":2,"own":[2]})");
  // Like TTurn's Reply but without "done", which no line here sends; std::get would throw on it.
  const auto Answer = [&](const char* Line) {
    const TProtocolReply Reply = Session.Take(Line);
    if (const auto* Given = std::get_if<TProtocolAnswer>(&Reply)) return Given->Line;
    return "break: " + std::get<TProtocolBreak>(Reply).Problem;
  };
  EXPECT_EQ(Answer(R"({"call":"GetCoordinate","unit":2})"), R"({"answer":[-1,-1]})");
  EXPECT_EQ(Answer(R"({"call":"Move","unit":2,"direction":"dLeft"})"),
            R"({"answer":false,"enemies":[]})");
  EXPECT_EQ(Answer(R"({"call":"Place","unit":2,"coordinate":[6,0]})"),
            R"({"answer":false,"enemies":[]})");
  // Team 2 places on its own edge, x = 7 on a field of height 8, so (6, 0) was refused and (7, 0)
  // is taken.
  EXPECT_EQ(Answer(R"({"call":"Place","unit":2,"coordinate":[7,0]})"),
            R"({"answer":true,"enemies":[]})");
  EXPECT_EQ(Answer(R"({"call":"GetUnits"})"), R"({"answer":{"own":[],"enemies":[]}})");
  EXPECT_EQ(Answer(R"({"call":"Count","list":"enemies"})"),
            "break: asks for a list that this entry point does not lend");
  // Takes the lent list back: "own" could be counted until now, and afterwards asking for it
  // breaks the protocol just as "enemies" did during placement.
  Session.EndEntry();
  EXPECT_EQ(Answer(R"({"call":"Count","list":"own"})"),
            "break: asks for a list that this entry point does not lend");
}

}  // namespace
