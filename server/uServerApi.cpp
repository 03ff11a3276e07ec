/*
 * Answers HTTP requests: Handle sends uploads to the pool FChecks and answers the rest at once
 * through Get, which chooses by path. Leaderboard answers come from a snapshot that Publish
 * replaces as a whole, while matches, replays and players are read from the database over the
 * calling thread's own connection. FMutex guards the snapshot pointer and the upload times.
 * Uploads in the pool use this object, so Finish must have waited for them before it goes.
 */
#include "server/uServerApi.h"

#include <boost/asio/post.hpp>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "replay/uReplayPage.h"
#include "server/uMatchQueue.h"
#include "server/uMultipart.h"
#include "server/uPages.h"
#include "server/uWorker.h"
#include "tournament/uSha256.h"

namespace {

using TJson = nlohmann::ordered_json;

// Text in the answer may hold bytes that are not valid UTF-8. By default dump throws on them, so
// they are replaced instead.
THttpResponse JsonResponse(int Status, const TJson& Json) {
  return {Status, "application/json",
          Json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

THttpResponse HtmlResponse(int Status, std::string Page) {
  return {Status, "text/html; charset=utf-8", std::move(Page)};
}

// The whole text must be a number. An empty text and an overflow are errors of from_chars, "12x"
// stops before the end and "-1" is negative, so all of these give nothing.
std::optional<int64_t> Number(const std::string& Text) {
  int64_t Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Value < 0) return std::nullopt;
  return Value;
}

// "/matches/12/replay" with Prefix "/matches/" and Suffix "/replay" is 12.
std::optional<int64_t> IdIn(const std::string& Path, const std::string& Prefix,
                            const std::string& Suffix = "") {
  // The length test refuses an empty id and an overlap of the two ends: "/matches/view" starts
  // with "/matches/" and ends with "/view", but has 13 characters where these need 9 + 5, and the
  // length given to substr would wrap around.
  if (!Path.starts_with(Prefix) || !Path.ends_with(Suffix) ||
      Path.size() <= Prefix.size() + Suffix.size())
    return std::nullopt;
  return Number(Path.substr(Prefix.size(), Path.size() - Prefix.size() - Suffix.size()));
}

TJson VersionRef(const TVersion& Version) {
  return {{"id", Version.Id}, {"name", Version.Name}, {"version", Version.Number}};
}

TJson MatchJson(const TMatchView& Match) {
  TJson Fault = nullptr;
  // Parsing without exceptions turns a malformed fault into a discarded value, which becomes null,
  // so one bad row does not fail the whole list.
  if (!Match.Fault.empty()) Fault = TJson::parse(Match.Fault, nullptr, false);
  if (Fault.is_discarded()) Fault = nullptr;
  return {{"id", Match.Id},
          {"players", {VersionRef(Match.Team1), VersionRef(Match.Team2)}},
          {"winner", Match.Winner},
          {"outcome", Match.Outcome},
          {"rounds", Match.Rounds},
          {"map", Match.Map},
          {"army", {Match.Army1, Match.Army2}},
          {"fault", Fault},
          {"machine", Match.Machine},
          {"replay", Match.HasReplay ? TJson("/api/matches/" + std::to_string(Match.Id) + "/replay")
                                     : TJson(nullptr)}};
}

// Upload names files by their digest, so one already there needs no writing. A new one is written
// beside its place under a name of this thread's own and then renamed, so that a reader of the
// final name does not meet half a file.
void WriteOnce(const std::filesystem::path& File, const std::string& Bytes) {
  std::error_code Error;
  if (std::filesystem::is_regular_file(File, Error)) return;
  const std::filesystem::path Temporary =
      File.string() + ".upload-" +
      std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  {
    std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
    Stream << Bytes;
    // Flushing first makes a failed write show in the stream's state. The block then closes the
    // file before the rename.
    Stream.flush();
    if (!Stream) throw std::runtime_error("cannot store the file");
  }
  std::filesystem::rename(Temporary, File);
}

}  // namespace

// FSetup is declared before FChecks, so CheckThreads is read after the move. The empty board gives
// Published a snapshot to return before the first real leaderboard arrives.
TServerApi::TServerApi(TApiSetup Setup) : FSetup(std::move(Setup)), FChecks(FSetup.CheckThreads) {
  Publish(TLeaderboard{});
}

// FMutex, FPublished and FUploads are declared after the pool and so destroyed before it, while an
// upload still running would need them. The wait must therefore come first.
TServerApi::~TServerApi() {
  Finish();
}

void TServerApi::Finish() {
  FChecks.join();
}

TDatabase& TServerApi::Db() {
  // Each thread keeps a connection of its own: neither SQLite's nor libpq's may be shared.
  thread_local std::unique_ptr<TDatabase> Connection;
  if (!Connection) Connection = OpenDatabase(FSetup.Database, false);
  return *Connection;
}

void TServerApi::Publish(TLeaderboard Board) {
  // Both texts are made once here, outside the lock, so readers wait only for the change of a
  // pointer. Board is moved last, as both texts are made from it.
  auto Next = std::make_shared<TPublished>();
  Next->Json =
      LeaderboardJson(Board).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  Next->Page = LeaderboardPage(Board);
  Next->Board = std::move(Board);
  std::lock_guard Lock(FMutex);
  FPublished = std::move(Next);
}

std::shared_ptr<const TServerApi::TPublished> TServerApi::Published() {
  std::lock_guard Lock(FMutex);
  return FPublished;
}

void TServerApi::Handle(THttpRequest Request, THttpReply Reply) {
  if (Request.Path == "/api/players") {
    if (Request.Method != "POST") return Reply(ErrorResponse(405, "upload with POST"));
    boost::asio::post(FChecks, [this, Request = std::move(Request), Reply = std::move(Reply)] {
      // An exception that left this function would end the process, as nothing on the pool's
      // threads catches it.
      try {
        Reply(Upload(Request));
      } catch (const std::exception& Error) {
        Reply(ErrorResponse(500, Error.what()));
      }
    });
    return;
  }
  if (Request.Method != "GET" && Request.Method != "HEAD")
    return Reply(ErrorResponse(405, "this address is only read, with GET"));
  try {
    Reply(Get(Request));
  } catch (const std::exception& Error) {
    Reply(ErrorResponse(500, Error.what()));
  }
}

THttpResponse TServerApi::Get(const THttpRequest& Request) {
  const std::string& Path = Request.Path;
  if (Path == "/api/leaderboard") return {200, "application/json", Published()->Json};
  if (Path == "/") return HtmlResponse(200, Published()->Page);
  if (Path == "/api/matches") return Matches(Request);
  if (const auto Id = IdIn(Path, "/api/matches/", "/replay")) return Replay(*Id);
  if (const auto Id = IdIn(Path, "/matches/", "/view")) return ReplayView(*Id);
  if (const auto Id = IdIn(Path, "/players/")) return Player(*Id);
  if (const auto Id = IdIn(Path, "/matches/")) return Match(*Id);
  if (Path.starts_with("/api/")) return ErrorResponse(404, "no such address in the API");
  return HtmlResponse(404, NotFoundPage("There is no page at this address."));
}

THttpResponse TServerApi::Matches(const THttpRequest& Request) {
  std::optional<int64_t> Player;
  if (const auto Found = Request.Query.find("player"); Found != Request.Query.end()) {
    Player = Number(Found->second);
    if (!Player) return ErrorResponse(400, "player wants a player's id");
  }
  int64_t Limit = 50;
  if (const auto Found = Request.Query.find("limit"); Found != Request.Query.end()) {
    const auto Value = Number(Found->second);
    if (!Value || *Value < 1 || *Value > 1000)
      return ErrorResponse(400, "limit wants a whole number from 1 to 1000");
    Limit = *Value;
  }
  TJson List = TJson::array();
  for (const TMatchView& Match : PlayedMatches(Db(), Player, Limit))
    List.push_back(MatchJson(Match));
  return JsonResponse(200, {{"matches", List}});
}

THttpResponse TServerApi::Replay(int64_t Match) {
  const std::optional<std::string> Bytes = ReplayOf(Db(), Match);
  if (!Bytes) return ErrorResponse(404, "no replay of that match");
  return {200, "application/x-ndjson", *Bytes};
}

THttpResponse TServerApi::ReplayView(int64_t Match) {
  const std::optional<std::string> Bytes = ReplayOf(Db(), Match);
  if (!Bytes) return HtmlResponse(404, NotFoundPage("There is no replay of that match."));
  // Only a replay that cannot be shown is caught here and answered with a page. Other errors go on
  // to Handle, which uses ErrorResponse.
  try {
    return HtmlResponse(200, ReplayPage(*Bytes));
  } catch (const EReplayPageError& Error) {
    return HtmlResponse(500,
                        NotFoundPage(std::string("The replay cannot be shown: ") + Error.what()));
  }
}

THttpResponse TServerApi::Player(int64_t Version) {
  const std::optional<TVersion> Shown = VersionById(Db(), Version);
  if (!Shown) return HtmlResponse(404, NotFoundPage("There is no such player."));
  // The snapshot is held until PlayerPage returns, even if Publish puts a new one in place
  // meanwhile.
  return HtmlResponse(200, PlayerPage(Published()->Board, VersionsOfPlayerOf(Db(), Version), *Shown,
                                      PlayedMatches(Db(), Version, 200)));
}

THttpResponse TServerApi::Match(int64_t Match) {
  const std::optional<TMatchView> Shown = MatchById(Db(), Match);
  if (!Shown) return HtmlResponse(404, NotFoundPage("There is no such match."));
  return HtmlResponse(200, MatchPage(*Shown));
}

// Keeps a sliding window of one minute for each author. With a limit of 10 and uploads at seconds
// 0 to 9, one at second 30 is refused, and at second 60 the first has left the window. Refused
// attempts are not recorded, so they do not lengthen the wait.
bool TServerApi::WithinRate(int64_t Author) {
  const auto Now = std::chrono::steady_clock::now();
  std::lock_guard Lock(FMutex);
  auto& Times = FUploads[Author];
  while (!Times.empty() && Now - Times.front() >= std::chrono::minutes(1))
    Times.pop_front();
  if (Times.size() >= FSetup.UploadsPerMinute) return false;
  Times.push_back(Now);
  return true;
}

THttpResponse TServerApi::Upload(const THttpRequest& Request) {
  constexpr std::string_view Bearer = "Bearer ";
  if (!Request.Authorization.starts_with(Bearer))
    return ErrorResponse(401, "an upload wants the header \"Authorization: Bearer TOKEN\"");
  const std::optional<TAuthor> Author =
      AuthorOfToken(Db(), Request.Authorization.substr(Bearer.size()));
  if (!Author) return ErrorResponse(401, "the token is not known, or was revoked");
  // Counted before the form is looked at, so an upload refused later for its form, name or file
  // has used a place too.
  if (!WithinRate(Author->Id))
    return ErrorResponse(429, "more than " + std::to_string(FSetup.UploadsPerMinute) +
                                  " uploads in a minute; wait a little");
  const auto Form = ParseMultipart(Request.ContentType, Request.Body);
  if (!Form || !Form->contains("name") || !Form->contains("file"))
    return ErrorResponse(400,
                         "an upload is a multipart/form-data form with the fields name and file");
  const std::string& Name = Form->at("name").Value;
  if (const auto Problem = BadName(Name)) return ErrorResponse(400, *Problem);
  const TFormField& File = Form->at("file");
  if (File.Value.size() > FSetup.FileBytes)
    return ErrorResponse(413, "the file is larger than 16 MiB");
  // This early test spares the check of a file that would be refused anyway. Another upload can
  // still take the name during the check, so AddVersion tests again inside its transaction.
  const std::vector<TRow> Owner = Db().Query("SELECT author FROM players WHERE name = ?", {Name});
  if (!Owner.empty() && Owner.front().Integer(0) != Author->Id)
    return ErrorResponse(403, "the name '" + Name + "' belongs to another author");
  TVersion Candidate;
  Candidate.Kind = KindOf(File.Value, File.FileName);
  Candidate.Hash = Sha256Hex(File.Value);
  const std::filesystem::path Stored =
      FSetup.Files / (Candidate.Hash + (Candidate.Kind == PythonKind ? ".py" : ".dll"));
  WriteOnce(Stored, File.Value);
  if (const auto Refusal =
          RefusalOf(FSetup.Check, PlayerArgument(Candidate, Stored, FSetup.Python), Stored))
    return ErrorResponse(422, *Refusal);
  // The bytes go in before the version, because versions.hash refers to files.hash.
  StoreFile(Db(), Candidate.Hash, File.Value);
  try {
    const TVersion Version = AddVersion(Db(), Author->Id, Name, Candidate.Kind, Candidate.Hash);
    return JsonResponse(201,
                        {{"id", Version.Id}, {"name", Version.Name}, {"version", Version.Number}});
  } catch (const ERefused& Refused) {
    return ErrorResponse(Refused.Status(), Refused.what());
  }
}
