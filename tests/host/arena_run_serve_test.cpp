// arena-run --serve run as the real program with real players: each request line gets the answer
// a single arena-run gives for its arguments, and a line that is no request gets an error line
// while the worker goes on with the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/uProcessStart.h"
#include "tests/host/uTestArena.h"
#include "tests/support/uAmpleBudgets.h"
#include "tests/support/uEventually.h"
#include "tests/support/uProcessTree.h"
#include "tests/support/uProgramRun.h"

namespace {

using nlohmann::json;

// Line breaks inside strings are escaped by the dump, so a request stays one line whatever its
// arguments hold.
std::string Request(const std::vector<std::string>& Arguments) {
  return json{{"arguments", Arguments}}.dump();
}

std::vector<std::string> AnswerLines(const std::string& Out) {
  std::vector<std::string> Lines;
  std::istringstream Stream(Out);
  for (std::string Line; std::getline(Stream, Line);)
    Lines.push_back(Line);
  return Lines;
}

std::vector<std::string> Ample(std::vector<std::string> Arguments) {
  Arguments.insert(Arguments.begin(), AmpleBudgets.begin(), AmpleBudgets.end());
  return Arguments;
}

// Hands over all requests at once. Each gets its own line break, so an empty Line reaches the
// worker as an empty request.
TProgramRun Serve(const std::vector<std::string>& Lines) {
  std::string Input;
  for (const std::string& Line : Lines)
    Input += Line + "\n";
  return RunProgram({ARENA_RUN, "--serve"}, Input);
}

// Plays every case twice, as a request to one worker shared by all cases and as a run of its own,
// and holds the two against each other; an answer that depended on earlier requests would show.
TEST(ArenaRunServe, EachRequestIsAnsweredAsASingleArenaRunWouldBe) {
  TScratchFolder Scratch;
  const struct {
    const char* What;
    std::vector<std::string> Arguments;
  } Cases[] = {
      {"a match played", Ample({SamplePlayer("tactician"), SamplePlayer("rusher")})},
      {"on a map, with other armies",
       Ample({"--map", "fords", "--team1", "2,1,0", "--team2", "0,1,2", SamplePlayer("rusher"),
              SamplePlayer("tactician")})},
      {"a forfeit", Ample({TestPlayer("tp_thrower"), SamplePlayer("idle")})},
      {"an outdated player (status 3)", Ample({TestPlayer("tp_version2"), SamplePlayer("idle")})},
      {"a log it cannot write (status 2)",
       Ample({"--log", (Scratch / "nowhere" / "x.jsonl").string(), SamplePlayer("idle"),
              SamplePlayer("rusher")})},
      {"a player file that is not there (status 2)",
       {(Scratch / "nowhere.dll").string(), SamplePlayer("idle")}},
  };
  std::vector<std::string> Lines;
  for (const auto& Case : Cases)
    Lines.push_back(Request(Case.Arguments));
  const TProgramRun Served = Serve(Lines);
  EXPECT_EQ(Served.Status, 0) << Served.Err;
  const std::vector<std::string> Answers = AnswerLines(Served.Out);
  ASSERT_EQ(Answers.size(), std::size(Cases)) << Served.Out;
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(Cases[I].What);
    std::vector<std::string> Single = {ARENA_RUN};
    Single.insert(Single.end(), Cases[I].Arguments.begin(), Cases[I].Arguments.end());
    const TProgramRun Alone = RunProgram(Single);
    const json Answer = json::parse(Answers[I]);
    // With status 0 the answer is the bare report, compared as text, so key order and spacing
    // count too. AnswerLines took the line break away, so it is put back.
    if (Alone.Status == 0) {
      EXPECT_EQ(Answers[I] + "\n", Alone.Out) << "the very line a single arena-run prints";
      continue;
    }
    EXPECT_EQ(Answer.at("status"), Alone.Status) << Answers[I];
    const std::string Error = Answer.at("error");
    EXPECT_FALSE(Error.empty());
    EXPECT_TRUE(Alone.Err.ends_with(Error + "\n"))
        << "the message a single arena-run writes last: " << Error << "\n"
        << Alone.Err;
    // A run can fail and still have a report: the outdated player's match is played, so its answer
    // holds status 3, the error and the report. A run refused with status 2 prints nothing, and
    // its answer must not have the key.
    if (Alone.Out.empty())
      EXPECT_FALSE(Answer.contains("report")) << Answers[I];
    else
      EXPECT_EQ(Answer.at("report"), json::parse(Alone.Out));
  }
}

// Each bad line stands between two good ones, whose answers must all equal the first, so a bad
// line may neither end the worker nor change later matches.
TEST(ArenaRunServe, ALineThatIsNoRequestGetsAnErrorLineAndTheNextIsServed) {
  const std::string Good = Request(Ample({SamplePlayer("rusher"), SamplePlayer("idle")}));
  const struct {
    const char* Line;
    const char* Reason;
  } Bad[] = {
      {"not json at all", "a request is one line of JSON: 'not json at all'"},
      {"", "a request is one line of JSON"},
      {"[\"--team1\", \"1,0,0\"]", "a request is {\"arguments\": [...]}"},
      {"{\"arguments\": \"idle.dll rusher.dll\"}", "a request is {\"arguments\": [...]}"},
      {"{\"arguments\": [], \"and\": 1}", "and no more"},
      {"{\"arguments\": [\"--team1\", 4]}", "each argument of a request is a string: 4"},
      {"{\"arguments\": [\"--frobnicate\"]}", "unknown option: '--frobnicate'"},
      {"{\"arguments\": [\"--team1\", \"99,0,0\"]}", "--team1"},
      {"{\"arguments\": [\"--in-process\"]}", "--in-process would keep their libraries loaded"},
      {"{\"arguments\": [\"--serve\"]}", "a request plays one match"},
      {"{\"arguments\": [\"--help\"]}", "a request plays one match"},
  };
  // The eleven bad lines make 23 requests: Good at 0, then Bad[I] at 2 * I + 1 and Good again at 2
  // * I + 2, which is 21 and 22 for the last.
  std::vector<std::string> Lines = {Good};
  for (const auto& Each : Bad) {
    Lines.push_back(Each.Line);
    Lines.push_back(Good);
  }
  const TProgramRun Served = Serve(Lines);
  EXPECT_EQ(Served.Status, 0) << Served.Err;
  const std::vector<std::string> Answers = AnswerLines(Served.Out);
  ASSERT_EQ(Answers.size(), Lines.size()) << Served.Out;
  const json Played = json::parse(Answers[0]);
  // Makes sure that what the later answers are compared with is a played match and not an error.
  EXPECT_EQ(Played.at("winner"), 1) << Answers[0];
  for (size_t I = 0; I < std::size(Bad); ++I) {
    SCOPED_TRACE(Bad[I].Line);
    const json Answer = json::parse(Answers[2 * I + 1]);
    EXPECT_EQ(Answer.at("status"), 2);
    EXPECT_NE(Answer.at("error").get<std::string>().find(Bad[I].Reason), std::string::npos)
        << Answer.at("error");
    EXPECT_EQ(json::parse(Answers[2 * I + 2]), Played) << "the worker goes on as before";
  }
}

// Options beside --serve are refused with status 2. Input that ends at once is no error: status 0
// and no output.
TEST(ArenaRunServe, TakesNothingButItsRequestsAndEndsWithItsInput) {
  const TProgramRun More = RunProgram({ARENA_RUN, "--serve", "--team1", "1,0,0"}, "");
  EXPECT_EQ(More.Status, 2);
  EXPECT_NE(More.Err.find("--serve reads each match's arguments from its standard input"),
            std::string::npos)
      << More.Err;
  const TProgramRun Empty = RunProgram({ARENA_RUN, "--serve"}, "");
  EXPECT_EQ(Empty.Status, 0) << Empty.Err;
  EXPECT_EQ(Empty.Out, "");
}

// An arena-run --serve that the test talks to one line at a time.
class TWorker {
 public:
  TWorker() {
    int Input[2], Output[2];
    // O_CLOEXEC keeps the test's own ends of the pipes out of the started program; a worker that
    // held the write end of its own input would never see that input end.
    if (pipe2(Input, O_CLOEXEC) != 0 || pipe2(Output, O_CLOEXEC) != 0) return;
    const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    TProcessStart Start(ARENA_RUN, {ARENA_RUN, "--serve"});
    Start.Descriptors = {
        {Input[0], STDIN_FILENO}, {Output[1], STDOUT_FILENO}, {Null, STDERR_FILENO}};
    FPid = StartProcess(Start).Pid;
    // The worker has its own copies by now. With Output[1] still open here, a read from FOutput
    // would wait forever after the worker's end instead of reporting the end of the output.
    for (const int Descriptor : {Input[0], Output[1], Null})
      close(Descriptor);
    FInput = Input[1];
    FOutput = Output[0];
  }
  // The worker ends when its input does, so FInput is closed before Reap; a worker waiting for a
  // request would not end by itself.
  ~TWorker() {
    close(FInput);
    close(FOutput);
    if (FPid > 0) Reap(FPid);
  }
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  pid_t Pid() const { return FPid; }
  // The answer to Line; empty when the worker ended first.
  std::string Answer(const std::string& Line) {
    const std::string Sent = Line + "\n";
    if (write(FInput, Sent.data(), Sent.size()) != ssize_t(Sent.size())) return {};
    std::string Answer;
    // Read byte by byte, so nothing after the line break leaves the pipe and no rest has to be
    // kept for the next call. The loop also stops when the output ends.
    for (char Byte; read(FOutput, &Byte, 1) == 1 && Byte != '\n';)
      Answer += Byte;
    return Answer;
  }

 private:
  // Stays -1 when the pipes cannot be made, which the destructor checks before Reap.
  pid_t FPid = -1;
  int FInput = -1;
  int FOutput = -1;
};

// Between two matches the worker's children are its warm arena-player, which has no children,
// and the four processes that it keeps ready for the next two matches, each of which holds its
// sandbox's namespaces in a process of its own.
std::vector<pid_t> ReadyProcessesOf(pid_t Worker) {
  std::vector<pid_t> Ready;
  for (const pid_t Child : ChildrenOf(Worker))
    if (!ChildrenOf(Child).empty()) Ready.push_back(Child);
  return Ready;
}

// Knows the warm process only by its having no children, so a ready process still being set up
// could be taken for it. Ask only once the worker is seen to have five children, four of them with
// children.
pid_t WarmProcessOf(pid_t Worker) {
  for (const pid_t Child : ChildrenOf(Worker))
    if (ChildrenOf(Child).empty()) return Child;
  return -1;
}

TEST(ArenaRunServe, PlaysOnWhenTheProcessesThatStartItsPlayersAreKilled) {
  const std::string Match = Request(Ample({SamplePlayer("tactician"), SamplePlayer("rusher")}));
  const struct {
    const char* What;
    std::vector<pid_t> (*Killed)(pid_t Worker);
  } Cases[] = {
      {"the processes ready for the next match", ReadyProcessesOf},
      {"the warm process", [](pid_t Worker) { return std::vector<pid_t>{WarmProcessOf(Worker)}; }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TWorker Worker;
    ASSERT_GT(Worker.Pid(), 0);
    const std::string Played = Worker.Answer(Match);
    ASSERT_TRUE(json::parse(Played).contains("winner")) << Played;
    // The answer may come before the next processes are ready, so this polls until there are five,
    // one warm and four ready; only then do both ways of picking find their full set.
    ASSERT_TRUE(Eventually([&] {
      return ChildrenOf(Worker.Pid()).size() == 5 && ReadyProcessesOf(Worker.Pid()).size() == 4;
    }));
    const std::vector<pid_t> Killed = Case.Killed(Worker.Pid());
    for (const pid_t Pid : Killed)
      kill(Pid, SIGKILL);
    // kill only sends the signal, and the next match is to meet processes that are already gone.
    for (const pid_t Pid : Killed)
      EXPECT_TRUE(Eventually([&] { return !Running(Pid); }));
    EXPECT_EQ(Worker.Answer(Match), Played) << "the next match is played as the first was";
  }
}

// Each match of a worker plays its library as the file is when the match is asked for: replaced
// between two matches, in place or by a new file renamed over it, the next match plays the new
// one; so in the system's temporary folder, over which each player's view has a /tmp of its own,
// and outside it.
TEST(ArenaRunServe, EachMatchPlaysItsLibraryAsTheFileIsThen) {
  TScratchFolder InTmp, Outside(std::filesystem::current_path());
  const struct {
    const char* What;
    const TScratchFolder& Folder;
    bool Renamed;
  } Cases[] = {
      {"rewritten in place, under /tmp", InTmp, false},
      {"renamed over, under /tmp", InTmp, true},
      {"rewritten in place, outside /tmp", Outside, false},
      {"renamed over, outside /tmp", Outside, true},
  };
  // What a match says but for its players' names.
  const auto Played = [](const std::string& Answer) {
    json Report = json::parse(Answer);
    // The same library is played as player.dll and under its sample's name, so the names differ
    // where the matches do not.
    Report.erase("players");
    return Report;
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const std::filesystem::path Library = Case.Folder / "player.dll";
    // One worker plays all three samples, so a library kept from an earlier match would show; the
    // last step goes back to the first one's content.
    TWorker Worker;
    for (const char* Sample : {"rusher", "idle", "rusher"}) {
      // Copying onto Library keeps the file and changes its content, while the rename puts a
      // different file under the same name; noticing one does not mean noticing the other.
      const std::filesystem::path Written = Case.Renamed ? Case.Folder / "player.dll.new" : Library;
      std::filesystem::copy_file(SamplePlayer(Sample), Written,
                                 std::filesystem::copy_options::overwrite_existing);
      if (Case.Renamed) std::filesystem::rename(Written, Library);
      const std::string Answer =
          Worker.Answer(Request(Ample({Library.string(), SamplePlayer("tactician")})));
      const std::string Expected =
          Worker.Answer(Request(Ample({SamplePlayer(Sample), SamplePlayer("tactician")})));
      EXPECT_EQ(Played(Answer), Played(Expected)) << Sample << ": " << Answer;
    }
  }
}

}  // namespace
