// The command line of every program: its options are rows of one CLI11 table, read with the
// arena's rules (a value is the next argument whatever it looks like; an option may be given
// again, each value taken in turn), and its --help lays that table out under the program's own
// prose, each default printed from the value the program starts with.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// CLI11 is a large header: only the command line's own source reads it.
namespace CLI {
class App;
class Option;
}  // namespace CLI

// A command line that cannot be run; the message says what is wrong. Every program ends with
// status 2 for it, and runs nothing.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCommandLine {
 public:
  // Head: the usage lines and the prose before the options; Tail: the prose after them. Column:
  // where the options' descriptions start.
  TCommandLine(const std::string& Program, std::string Head, std::string Tail, size_t Column = 17);
  ~TCommandLine();

  using TTake = std::function<void(const std::string& Value)>;
  // "Name VALUE"; Take gets each value given, in order. "{default}" in Description (which may
  // run over several lines) is shown as Default; an option without a description is not shown.
  void Value(const std::string& Name, const std::string& ValueName, const std::string& Description,
             TTake Take, const std::string& Default = "");
  // The help shows an option by the first of its names ("--quiet,-q").
  void Flag(const std::string& Name, bool& Given, const std::string& Description);
  // Given is called each time the flag is given.
  void Flag(const std::string& Name, std::function<void()> Given, const std::string& Description);
  // The arguments that are no options, in order (the help shows them in an Entry, if at all).
  void Positionals(std::vector<std::string>& Given);
  // --help and --version, last in the help as in every program's.
  void HelpAndVersion(bool& Help, bool& Version, const std::string& Program);
  // A line of the help that is no option of this table, laid out as one.
  void Entry(const std::string& Name, const std::string& Description);

  // Leaves the arguments that are no options of the table to another reader (a toolkit's own):
  // Parse then raises nothing for them.
  void LeaveOthers() { FLeaveOthers = true; }

  // Raises EUsageError for an unknown option or a missing value, and whatever the takers raise.
  // Arguments exclude the program's name.
  void Parse(const std::vector<std::string>& Arguments);
  std::string Help() const;

 private:
  // A line of the help, in the order the table was made: an option, whose description and
  // default CLI11 keeps, or an entry of its own.
  struct TRow {
    const CLI::Option* Option = nullptr;
    std::string Name, Description;
  };

  std::unique_ptr<CLI::App> FApp;
  std::string FHead, FTail;
  size_t FColumn;
  std::vector<TRow> FRows;
  bool FPositionals = false;
  bool FLeaveOthers = false;
};
