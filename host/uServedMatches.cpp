/*
 * Plays the matches asked for on an input stream, one JSON line each, and answers each with one
 * JSON line. A request goes through RequestedOptions to the options a single arena-run would have,
 * then to Play, and the outcome through AnswerLine to the output. Errors in reading a request or
 * playing it become a status and a message, so a bad request does not end the loop.
 */
#include "host/uServedMatches.h"

#include <iostream>

#include "base/uJsonText.h"

namespace {

std::vector<std::string> RequestArguments(const std::string& Line) {
  const nlohmann::json Request = ParsedJson(Line);
  constexpr size_t ShownBytes = 100;
  if (Request.is_discarded())
    throw EUsageError("a request is one line of JSON: '" + Line.substr(0, ShownBytes) +
                      (Line.size() > ShownBytes ? "...'" : "'"));
  // Another key beside "arguments" makes the size 2 and the request is refused, so an extra field
  // is not silently ignored.
  const auto Arguments =
      Request.is_object() && Request.size() == 1 ? Request.find("arguments") : Request.end();
  if (Arguments == Request.end() || !Arguments->is_array())
    throw EUsageError(
        "a request is {\"arguments\": [...]}, the arguments of one arena-run, and no more: " +
        JsonText(Request));
  std::vector<std::string> Words;
  for (const nlohmann::json& Each : *Arguments) {
    if (!Each.is_string())
      throw EUsageError("each argument of a request is a string: " + JsonText(Each));
    Words.push_back(Each.get<std::string>());
  }
  return Words;
}

std::string WithoutLineFeed(std::string Text) {
  while (!Text.empty() && Text.back() == '\n')
    Text.pop_back();
  return Text;
}

}  // namespace

TRunOptions RequestedOptions(const std::string& Line) {
  TRunOptions Options = ParseRunOptions(RequestArguments(Line));
  if (Options.Serve || Options.Help || Options.Version)
    throw EUsageError("a request plays one match: no --serve, --help or --version");
  if (Options.InProcess)
    throw EUsageError(
        "a request's players play in processes of their own: --in-process would keep their "
        "libraries loaded from one match to the next");
  return Options;
}

std::string AnswerLine(const TServedMatch& Match) {
  const std::string Report = WithoutLineFeed(Match.Report);
  // The report goes out as it is, so it has to be one line already. Status 0 with no report still
  // gets the status object.
  if (Match.Status == ExitPlayed && !Report.empty()) return Report;
  nlohmann::ordered_json Answer = {{"status", Match.Status},
                                   {"error", WithoutLineFeed(Match.Messages)}};
  // Parsed again so that it nests as an object and not as a quoted string.
  if (!Report.empty()) Answer["report"] = ParsedJson<nlohmann::ordered_json>(Report);
  return JsonText(Answer);
}

void ServeMatches(std::istream& In, std::ostream& Out,
                  const std::function<TServedMatch(const TRunOptions& Options)>& Play) {
  for (std::string Line; std::getline(In, Line);) {
    TServedMatch Match;
    try {
      Match = Play(RequestedOptions(Line));
    } catch (const EUsageError& Error) {
      Match = {ExitUsage, "", UsageMessage(Error.what())};
    } catch (const std::exception& Error) {
      Match = {ExitFailed, "", "arena-run: " + std::string(Error.what()) + "\n"};
    } catch (...) {
      Match = {ExitFailed, "", "arena-run: an error that is no std::exception\n"};
    }
    // The flush of endl matters: the asker may wait for this answer before it sends the next line.
    Out << AnswerLine(Match) << std::endl;
  }
}
