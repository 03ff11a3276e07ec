/*
 * Turns the command line into TServerOptions. ParseServerOptions declares the commands and binds
 * their options to the fields of one Options object, which the parse fills in, and then maps the
 * command given to a TServerCommand. Defaults are the values the struct starts with. DatabaseOf
 * and ListenAddress work out values from the parsed fields when asked, so a bad --listen passes
 * the parse and is refused only by ListenAddress.
 */
#include "server/uServerOptions.h"

#include <CLI/CLI.hpp>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <cstdlib>
#include <iostream>

#include "base/uVersion.h"

namespace {

// DataRequired is set for the commands that cannot do without the folder. The author commands take
// --data or --db, which is tested after the parse.
void AddStore(CLI::App& Command, TServerOptions& Options, bool DataRequired) {
  auto* Data = Command.add_option("--data", Options.Data, "the data folder");
  if (DataRequired) Data->required();
  Command.add_option(
      "--db", Options.Db,
      "the database: postgresql://USER@HOST/NAME (the password from ~/.pgpass, "
      "PGPASSFILE or a service file), or an SQLite file; default DATA/server.sqlite");
}

// The budgets and limits of every match, handed on to arena-run as they stand; serve passes them
// to every worker through the database.
void AddRunnerOptions(CLI::App& Command, TServerOptions& Options) {
  for (const char* Name : {"--turn-budget", "--setup-budget", "--memory-limit"})
    Command
        .add_option_function<std::string>(
            Name,
            [&Options, Name](const std::string& Value) {
              // Flag and value go in as two arguments, so --turn-budget 5 adds "--turn-budget" and
              // "5", and an option not given adds nothing. The callback runs during the parse,
              // while the captured Options is still in scope.
              Options.RunnerOptions.insert(Options.RunnerOptions.end(), {Name, Value});
            },
            "handed on to arena-run")
        ->check(CLI::PositiveNumber);
}

void AddPython(CLI::App& Command, TServerOptions& Options) {
  Command.add_option("--python", Options.Python, "the Python interpreter of Python players")
      ->capture_default_str();
}

}  // namespace

// --db wins when both are given. At least one should be set: with both empty the answer would be
// server.sqlite in the working directory.
std::string DatabaseOf(const TServerOptions& Options) {
  return Options.Db.empty() ? (Options.Data / "server.sqlite").string() : Options.Db;
}

TServerOptions ParseServerOptions(int argc, char** argv) {
  TServerOptions Options;
  CLI::App App(
      "arena-server: a contest server for the arena. Authors upload players over HTTP, "
      "matches are played all the time, and a leaderboard shows where each stands.",
      "arena-server");
  App.set_version_flag("--version", VersionLine("arena-server"));
  // Exactly one command is wanted, and author asks the same of its own subcommands, so just one of
  // the tests after the parse sets Command.
  App.require_subcommand(1);
  auto* Init = App.add_subcommand("init", "makes the data folder and its database");
  AddStore(*Init, Options, true);
  auto* Author = App.add_subcommand("author", "adds, lists and removes authors");
  Author->require_subcommand(1);
  auto* Add = Author->add_subcommand("add", "adds an author and prints their token, once");
  auto* List = Author->add_subcommand("list", "lists the authors");
  auto* Remove = Author->add_subcommand(
      "remove", "revokes an author's token and retires their players; results stay");
  auto* Token = Author->add_subcommand("token", "prints a new token; the old one stops working");
  for (CLI::App* Command : {Add, Remove, Token})
    Command->add_option("NAME", Options.Author, "the author's name")->required();
  for (CLI::App* Command : {Add, List, Remove, Token})
    AddStore(*Command, Options, false);

  auto* Serve = App.add_subcommand("serve", "serves the pages and the API and plays matches");
  AddStore(*Serve, Options, true);
  Serve->add_option("--listen", Options.Listen, "ADDRESS:PORT to serve HTTP on (port 0: any)")
      ->capture_default_str();
  Serve->add_flag("--public", Options.Public, "allows an address other than the loopback");
  Serve->add_option("-j,--jobs", Options.Jobs, "matches played at once here (0: only elsewhere)")
      ->capture_default_str();
  Serve
      ->add_option("--schedule", Options.Schedule,
                   "adaptive: on where ratings are least certain; round-robin: only each "
                   "pairing's first two matches")
      ->check(CLI::IsMember({"adaptive", "round-robin"}))
      ->capture_default_str();
  Serve->add_option("--upload-rate", Options.UploadRate, "uploads an author may make a minute")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  Serve->add_option("--keep-replays", Options.KeepReplays, "deletes replays older than DAYS")
      ->check(CLI::PositiveNumber);
  Serve->add_option("--lease", Options.LeaseSeconds, "seconds a claimed match is held unrenewed")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  AddRunnerOptions(*Serve, Options);
  AddPython(*Serve, Options);

  // serve and work bind the same Jobs, LeaseSeconds and Python fields. They cannot clash, since
  // only one command can be given.
  auto* Work = App.add_subcommand("work", "plays matches of a server whose database is shared");
  Work->add_option("--db", Options.Db, "the server's database, postgresql://...")->required();
  Work->add_option("-j,--jobs", Options.Jobs, "matches played at once")->capture_default_str();
  Work->add_option("--cache", Options.Cache,
                   "where players' files are kept (default "
                   "~/.cache/arena-server)");
  Work->add_option("--lease", Options.LeaseSeconds, "seconds a claimed match is held unrenewed")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  AddPython(*Work, Options);
  try {
    App.parse(argc, argv);
  } catch (const CLI::ParseError& Error) {
    // The library has different codes for different kinds of problem. They all become 2 here,
    // while help and version keep 0.
    std::exit(App.exit(Error) == 0 ? 0 : 2);
  }
  if (*Init) Options.Command = TServerCommand::Init;
  if (*Add) Options.Command = TServerCommand::AuthorAdd;
  if (*List) Options.Command = TServerCommand::AuthorList;
  if (*Remove) Options.Command = TServerCommand::AuthorRemove;
  if (*Token) Options.Command = TServerCommand::AuthorToken;
  if (*Serve) Options.Command = TServerCommand::Serve;
  if (*Work) Options.Command = TServerCommand::Work;
  // author counts as given along with whichever of its subcommands was used, so one test covers
  // all four. The rule is either of two options, which required() on a single option cannot
  // express.
  if (Options.Data.empty() && Options.Db.empty() && *Author) {
    std::cerr << "arena-server: author wants --data DIR or --db ADDRESS\n";
    std::exit(2);
  }
  return Options;
}

std::pair<std::string, uint16_t> ListenAddress(const TServerOptions& Options) {
  // The last colon is taken because an IPv6 host has colons of its own. Its brackets are then
  // removed, as make_address wants the bare address.
  const size_t Colon = Options.Listen.rfind(':');
  if (Colon == std::string::npos) throw std::runtime_error("--listen wants ADDRESS:PORT");
  std::string Host = Options.Listen.substr(0, Colon);
  if (Host.size() > 2 && Host.front() == '[' && Host.back() == ']')
    Host = Host.substr(1, Host.size() - 2);
  const std::string PortText = Options.Listen.substr(Colon + 1);
  // Port is wider than 16 bits so that 70000 can be read and then refused; cast straight to
  // uint16_t it would become 4464.
  unsigned Port = 0;
  const auto [End, Error] =
      std::from_chars(PortText.data(), PortText.data() + PortText.size(), Port);
  if (Error != std::errc() || End != PortText.data() + PortText.size() || Port > 65535)
    throw std::runtime_error("--listen wants a port from 0 to 65535: '" + PortText + "'");
  boost::system::error_code Problem;
  // No name is looked up here, so a host name such as localhost is refused.
  const auto Address = boost::asio::ip::make_address(Host, Problem);
  if (Problem) throw std::runtime_error("--listen wants an IP address: '" + Host + "'");
  if (!Address.is_loopback() && !Options.Public)
    throw std::runtime_error("--listen " + Options.Listen +
                             " is reachable from other machines: add --public, and put a TLS "
                             "proxy in front (docs/server.md)");
  return {Host, uint16_t(Port)};
}
