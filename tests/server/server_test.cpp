// arena-server as authors and their browsers meet it: the real program on a free port of
// 127.0.0.1, spoken to over HTTP, playing real matches with the sample players.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>

#include "tests/server/uServerFixture.h"

namespace {

struct TAuthors {
  std::string Alice, Bob, Carol;
};

TAuthors InitWithAuthors(const std::filesystem::path& Data) {
  const TChildResult Init = ServerCommand({"init", "--data", Data});
  EXPECT_EQ(Init.ExitStatus, 0) << Init.Err;
  return {AddAuthor(Data, "alice"), AddAuthor(Data, "bob"), AddAuthor(Data, "carol")};
}

TUpload Sample(const std::string& Token, const std::string& Name) {
  return {Token, Name, Name + ".dll", ReadFile(SamplePlayer(Name))};
}

std::vector<std::string> WithAmpleBudgets(std::vector<std::string> Options) {
  Options.insert(Options.end(), AmpleBudgets.begin(), AmpleBudgets.end());
  return Options;
}

std::vector<std::string> Order(const nlohmann::json& Board) {
  std::vector<std::string> Names;
  for (const nlohmann::json& Player : Board["players"])
    Names.push_back(Player["name"]);
  return Names;
}

// Every pairing's two first matches are played: each of n players has played 2 (n - 1).
bool FirstMeetingsPlayed(uint16_t Port, size_t Players) {
  const nlohmann::json Board = Get(Port, "/api/leaderboard").Json();
  if (!Board.is_object() || Board["players"].size() != Players) return false;
  for (const nlohmann::json& Player : Board["players"])
    if (Player["played"] != int(2 * (Players - 1))) return false;
  return true;
}

TEST(Server, ThreeAuthorsUploadTheSamplesAndTheLeaderboardSettles) {
  TScratchFolder Scratch;
  const TAuthors Authors = InitWithAuthors(Scratch / "data");
  TServer Server(Scratch / "data", WithAmpleBudgets({"-j", "2", "--schedule", "round-robin"}));
  for (const auto& [Token, Name] :
       {std::pair{Authors.Alice, "idle"}, {Authors.Bob, "rusher"}, {Authors.Carol, "tactician"}}) {
    const THttpAnswer Answer = Upload(Server.Port(), Sample(Token, Name));
    ASSERT_EQ(Answer.Status, 201) << Answer.Body;
    EXPECT_EQ(Answer.Json()["name"], Name);
    EXPECT_EQ(Answer.Json()["version"], 1);
  }
  ASSERT_TRUE(WaitFor([&] { return FirstMeetingsPlayed(Server.Port(), 3); }));
  const nlohmann::json Board = Get(Server.Port(), "/api/leaderboard").Json();
  EXPECT_EQ(Order(Board), (std::vector<std::string>{"tactician", "rusher", "idle"}));
  const nlohmann::json& Best = Board["players"][0];
  EXPECT_EQ(Best["author"], "carol");
  EXPECT_EQ(Best["won"], 4);
  EXPECT_LT(Best["low"].get<int>(), Best["rating"].get<int>());
  EXPECT_GT(Best["high"].get<int>(), Best["rating"].get<int>());

  const nlohmann::json Matches = Get(Server.Port(), "/api/matches?limit=10").Json();
  ASSERT_EQ(Matches["matches"].size(), 6u) << "each pairing met once on each side";
  const nlohmann::json& Last = Matches["matches"][0];
  EXPECT_EQ(Last["map"], "standard");
  EXPECT_EQ(Last["army"], nlohmann::json::array({"4,1,2", "4,1,2"}));
  const THttpAnswer Replay = Get(Server.Port(), Last["replay"]);
  EXPECT_EQ(Replay.Status, 200);
  EXPECT_NE(Replay.Body.find("\"type\""), std::string::npos) << "a replay file, JSON Lines";
  const int Id = Best["id"];
  const nlohmann::json Own = Get(Server.Port(), "/api/matches?player=" + std::to_string(Id)).Json();
  EXPECT_EQ(Own["matches"].size(), 4u);
}

struct TRefusal {
  const char* What;
  std::function<TUpload(const TAuthors&)> Make;
  int Status;
  const char* Reason;  // a part of the error's words
};

TEST(Server, EveryRefusalHasItsStatusAndItsReason) {
  TScratchFolder Scratch;
  const TAuthors Authors = InitWithAuthors(Scratch / "data");
  const std::string Eager = AddAuthor(Scratch / "data", "eager");
  TServer Server(Scratch / "data", {"-j", "0", "--upload-rate", "10"});
  ASSERT_EQ(Upload(Server.Port(), Sample(Authors.Bob, "rusher")).Status, 201);
  const std::string Junk = "not a library at all\n";
  const std::vector<TRefusal> Refusals = {
      {"no token",
       [](const TAuthors&) {
         return TUpload{"", "mine", "idle.dll", "x"};
       },
       401, "Authorization"},
      {"a token nobody has",
       [](const TAuthors&) {
         return TUpload{std::string(64, 'a'), "mine", "idle.dll", "x"};
       },
       401, "not known"},
      {"a name another author owns", [](const TAuthors& A) { return Sample(A.Alice, "rusher"); },
       403, "another author"},
      {"a name with a slash",
       [](const TAuthors& A) {
         return TUpload{A.Alice, "../idle", "idle.dll", "x"};
       },
       400, "letters, digits"},
      {"a file over 16 MiB",
       [](const TAuthors& A) {
         return TUpload{A.Alice, "big", "big.dll", std::string((16 << 20) + 1, 'x')};
       },
       413, "16 MiB"},
      {"no shared library",
       [&](const TAuthors& A) {
         return TUpload{A.Alice, "junk", "junk.dll", Junk};
       },
       422, "cannot be loaded"},
      {"no \"Proceed2\"",
       [](const TAuthors& A) {
         return TUpload{A.Alice, "lazy", "lazy.dll", ReadFile(TestPlayer("tp_place_only"))};
       },
       422, "Proceed2"},
      {"a wrong release number",
       [](const TAuthors& A) {
         return TUpload{A.Alice, "old", "old.dll", ReadFile(TestPlayer("tp_version2"))};
       },
       422, "release number"},
      {"a Python program that does not start",
       [](const TAuthors& A) {
         return TUpload{A.Alice, "broken", "broken.py", "import no_such_module_anywhere\n"};
       },
       422, "\"load\""},
  };
  for (const TRefusal& Refusal : Refusals) {
    const THttpAnswer Answer = Upload(Server.Port(), Refusal.Make(Authors));
    EXPECT_EQ(Answer.Status, Refusal.Status) << Refusal.What << ": " << Answer.Body;
    const nlohmann::json Error = Answer.Json();
    ASSERT_TRUE(Error.is_object() && Error["error"].is_string())
        << Refusal.What << ": " << Answer.Body;
    EXPECT_NE(Error["error"].get<std::string>().find(Refusal.Reason), std::string::npos)
        << Refusal.What << ": " << Error["error"];
    EXPECT_EQ(Error["error"].get<std::string>().find((Scratch / "data").string()),
              std::string::npos)
        << Refusal.What << ": the server's paths stay its own";
  }
  for (int I = 0; I < 10; ++I)
    EXPECT_EQ(Upload(Server.Port(), {Eager, "hasty", "hasty.dll", Junk}).Status, 422);
  const THttpAnswer Eleventh = Upload(Server.Port(), {Eager, "hasty", "hasty.dll", Junk});
  EXPECT_EQ(Eleventh.Status, 429) << Eleventh.Body;
  EXPECT_EQ(Upload(Server.Port(), Sample(Authors.Alice, "idle")).Status, 201)
      << "another author's uploads are not held back";
  ASSERT_TRUE(WaitFor(
      [&] { return Get(Server.Port(), "/api/leaderboard").Json()["players"].size() == 2; }));
  const nlohmann::json Board = Get(Server.Port(), "/api/leaderboard").Json();
  std::vector<std::string> Names = Order(Board);
  std::sort(Names.begin(), Names.end());
  EXPECT_EQ(Names, (std::vector<std::string>{"idle", "rusher"}))
      << "nothing refused reached the leaderboard";
}

TEST(Server, ANewVersionRetiresTheOldWhichKeepsItsResultsAndItsPage) {
  TScratchFolder Scratch;
  const TAuthors Authors = InitWithAuthors(Scratch / "data");
  TServer Server(Scratch / "data", WithAmpleBudgets({"-j", "2", "--schedule", "round-robin"}));
  ASSERT_EQ(Upload(Server.Port(), Sample(Authors.Alice, "idle")).Status, 201);
  ASSERT_EQ(Upload(Server.Port(), Sample(Authors.Bob, "rusher")).Status, 201);
  ASSERT_TRUE(WaitFor([&] { return FirstMeetingsPlayed(Server.Port(), 2); }));
  const nlohmann::json First = Get(Server.Port(), "/api/leaderboard").Json()["players"];
  const int OldId = First[1]["id"];
  ASSERT_EQ(First[1]["name"], "idle");

  const TUpload Better{Authors.Alice, "idle", "idle.dll", ReadFile(SamplePlayer("tactician"))};
  const THttpAnswer Second = Upload(Server.Port(), Better);
  ASSERT_EQ(Second.Status, 201) << Second.Body;
  EXPECT_EQ(Second.Json()["version"], 2);
  const int NewId = Second.Json()["id"];
  ASSERT_TRUE(WaitFor([&] {
    const nlohmann::json Board = Get(Server.Port(), "/api/leaderboard").Json();
    return Board["players"].size() == 2 && Board["players"][0]["id"] == NewId &&
           Board["players"][0]["played"] == 2;
  }));
  const nlohmann::json Board = Get(Server.Port(), "/api/leaderboard").Json();
  for (const nlohmann::json& Player : Board["players"])
    EXPECT_NE(Player["id"], OldId);
  const nlohmann::json OldMatches =
      Get(Server.Port(), "/api/matches?player=" + std::to_string(OldId)).Json();
  EXPECT_EQ(OldMatches["matches"].size(), 2u) << "the retired version keeps its results";
  const THttpAnswer Page = Get(Server.Port(), "/players/" + std::to_string(OldId));
  EXPECT_EQ(Page.Status, 200);
  EXPECT_NE(Page.Body.find("retired"), std::string::npos);
  EXPECT_NE(Page.Body.find("idle v2"), std::string::npos) << "the page lists every version";
}

// Connections that have sent part of a request, and then nothing more.
std::vector<int> Tricklers(uint16_t Port, int Count) {
  std::vector<int> Sockets;
  for (int I = 0; I < Count; ++I) {
    const int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0) {
      const std::string Start = "GET /api/leaderboard HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
      EXPECT_EQ(send(Socket, Start.data(), Start.size(), MSG_NOSIGNAL), ssize_t(Start.size()));
    }
    Sockets.push_back(Socket);
  }
  return Sockets;
}

bool StillOpen(int Socket) {
  pollfd Poll{Socket, POLLIN, 0};
  return poll(&Poll, 1, 0) == 0 && send(Socket, "x", 1, MSG_NOSIGNAL) == 1;
}

TEST(Server, ClientsThatNeverFinishTheirRequestsDoNotHoldUpOthers) {
  TScratchFolder Scratch;
  InitWithAuthors(Scratch / "data");
  TServer Server(Scratch / "data", {"-j", "0"});
  const std::vector<int> Slow = Tricklers(Server.Port(), 200);
  for (int I = 0; I < 5; ++I)
    EXPECT_EQ(Get(Server.Port(), "/api/leaderboard").Status, 200);
  EXPECT_EQ(Get(Server.Port(), "/").Status, 200);
  int Open = 0;
  for (const int Socket : Slow)
    Open += StillOpen(Socket);
  EXPECT_EQ(Open, 200) << "the answers came while every slow client still held its connection";
  for (const int Socket : Slow)
    close(Socket);
}

// As a page that polls asks: one request after another on a connection kept alive, the pages
// and the data in turn, each answered whole.
TEST(Server, AKeptAliveConnectionAnswersEachRequestInTurn) {
  TScratchFolder Scratch;
  InitWithAuthors(Scratch / "data");
  TServer Server(Scratch / "data", {"-j", "0"});
  THttpConnection Connection(Server.Port());
  ASSERT_TRUE(Connection.Connected());
  for (int I = 0; I < 3; ++I) {
    const THttpAnswer Board = Connection.Exchange("GET", "/api/leaderboard");
    ASSERT_EQ(Board.Status, 200) << "request " << 2 * I;
    EXPECT_TRUE(Board.Json().is_object()) << Board.Body;
    const THttpAnswer Page = Connection.Exchange("GET", "/");
    ASSERT_EQ(Page.Status, 200) << "request " << 2 * I + 1;
    EXPECT_EQ(Page.Body, Get(Server.Port(), "/").Body)
        << "the same page as on a connection of its own";
  }
}

TEST(Server, ServesOtherMachinesOnlyWhenToldTo) {
  TScratchFolder Scratch;
  InitWithAuthors(Scratch / "data");
  const TChildResult Refused =
      ServerCommand({"serve", "--data", Scratch / "data", "--listen", "0.0.0.0:0"});
  EXPECT_EQ(Refused.ExitStatus, 1);
  EXPECT_NE(Refused.Err.find("--public"), std::string::npos) << Refused.Err;
}

TEST(Server, AuthorsTokensAreShownOnceStoredAsDigestsAndReplaced) {
  TScratchFolder Scratch;
  const TAuthors Authors = InitWithAuthors(Scratch / "data");
  EXPECT_EQ(Authors.Alice.size(), 64u);
  EXPECT_EQ(ReadFile(Scratch / "data" / "server.sqlite").find(Authors.Alice), std::string::npos);
  const TChildResult Again = ServerCommand({"author", "add", "alice", "--data", Scratch / "data"});
  EXPECT_EQ(Again.ExitStatus, 1) << "a name is one author's";
  const TChildResult Token =
      ServerCommand({"author", "token", "alice", "--data", Scratch / "data"});
  ASSERT_EQ(Token.ExitStatus, 0) << Token.Err;
  const std::string Fresh = Token.Out.substr(0, 64);
  const TChildResult Removed =
      ServerCommand({"author", "remove", "bob", "--data", Scratch / "data"});
  ASSERT_EQ(Removed.ExitStatus, 0) << Removed.Err;
  const TChildResult Listed = ServerCommand({"author", "list", "--data", Scratch / "data"});
  EXPECT_NE(Listed.Out.find("bob"), std::string::npos);
  EXPECT_NE(Listed.Out.find("removed"), std::string::npos);

  TServer Server(Scratch / "data", {"-j", "0"});
  EXPECT_EQ(Upload(Server.Port(), Sample(Authors.Alice, "idle")).Status, 401) << "the old token";
  EXPECT_EQ(Upload(Server.Port(), Sample(Authors.Bob, "idle")).Status, 401) << "a removed author";
  EXPECT_EQ(Upload(Server.Port(), Sample(Fresh, "idle")).Status, 201) << "the new token";
}

}  // namespace
