/*
 * Keeps a CLI11 table that reads the arguments in step with FRows, the lines of the help. What
 * Value and Flag add goes into the table, and into FRows when it has a description; Help reads
 * that description and its default back through the row's pointer, which is good only while FApp
 * lives. Parse lets CLI11 call the takers, then judges what is left over, so the table must be
 * complete before it.
 */
#include "base/uCommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>

namespace {

// The name an option is shown by: the first of its names, and its value's name.
std::string ShownName(const std::string& Names, const std::string& ValueName) {
  const std::string First = Names.substr(0, Names.find(','));
  return ValueName.empty() ? First : First + " " + ValueName;
}

// Each search starts again at the front, so Default must not contain the mark itself.
std::string WithDefault(std::string Description, const std::string& Default) {
  const std::string Mark = "{default}";
  for (size_t At; (At = Description.find(Mark)) != std::string::npos;)
    Description.replace(At, Mark.size(), Default);
  return Description;
}

// "  NAME  description", the description's lines from Column on; a name too wide for the
// column leaves two blanks before the first line.
std::string Laid(const std::string& Name, const std::string& Description, size_t Column) {
  std::string Text = "  " + Name;
  // With Column 17, a text of 9 characters gets 8 blanks and one of 15 gets 2; at 16 the name is
  // too wide, and its description starts at 18.
  Text += Text.size() + 2 <= Column ? std::string(Column - Text.size(), ' ') : "  ";
  std::istringstream Lines(Description);
  bool First = true;
  for (std::string Line; std::getline(Lines, Line); First = false)
    Text += (First ? "" : std::string(Column, ' ')) + Line + "\n";
  return Text;
}

}  // namespace

TCommandLine::TCommandLine(const std::string& Program, std::string Head, std::string Tail,
                           size_t Column)
    : FApp(std::make_unique<CLI::App>("", Program)),
      FHead(std::move(Head)),
      FTail(std::move(Tail)),
      FColumn(Column) {
  // Drops CLI11's own help flag, whose --help would clash with the one HelpAndVersion adds.
  FApp->set_help_flag();
  // Unknown options are told by their own message; everything else is a positional argument.
  FApp->allow_extras();
}

// Defined here because unique_ptr needs the complete CLI::App to delete it, and the header only
// declares that class.
TCommandLine::~TCommandLine() = default;

void TCommandLine::Value(const std::string& Name, const std::string& ValueName,
                         const std::string& Description, TTake Take, const std::string& Default) {
  CLI::Option* Option = FApp->add_option(
      Name,
      [Take = std::move(Take)](const CLI::results_t& Values) {
        for (const std::string& Each : Values)
          Take(Each);
        return true;
      },
      Description);
  // One argument for each time the option is given; TakeAll keeps the repeats, which CLI11 would
  // refuse by default. default_str is only text for the help and is not passed to Take.
  Option->type_name(ValueName)
      ->type_size(1)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->default_str(Default);
  if (!Description.empty()) FRows.push_back({Option, ShownName(Name, ValueName), ""});
}

void TCommandLine::Flag(const std::string& Name, bool& Given, const std::string& Description) {
  CLI::Option* Option = FApp->add_flag(Name, Given, Description);
  if (!Description.empty()) FRows.push_back({Option, ShownName(Name, ""), ""});
}

void TCommandLine::Flag(const std::string& Name, std::function<void()> Given,
                        const std::string& Description) {
  CLI::Option* Option = FApp->add_flag_callback(Name, std::move(Given), Description);
  Option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  if (!Description.empty()) FRows.push_back({Option, ShownName(Name, ""), ""});
}

void TCommandLine::Positionals(std::vector<std::string>& Given) {
  // A name without dashes is positional to CLI11. Given is filled during Parse, so it must live
  // until then.
  FApp->add_option("ARGUMENTS", Given);
  FPositionals = true;
}

void TCommandLine::HelpAndVersion(bool& Help, bool& Version, const std::string& Program) {
  Flag("--help,-h", Help, "this text");
  Flag("--version", Version, "prints \"" + Program + "\" and the arena's version on one line");
}

void TCommandLine::Entry(const std::string& Name, const std::string& Description) {
  // The null option makes Help print Description as it stands, with no default put in.
  FRows.push_back({nullptr, Name, Description});
}

void TCommandLine::Parse(const std::vector<std::string>& Arguments) {
  // A value is the next argument whatever it looks like, so only the last one can lack it.
  if (!Arguments.empty())
    if (const CLI::Option* Last = FApp->get_option_no_throw(Arguments.back());
        Last && Last->nonpositional() && Last->get_items_expected_min() > 0)
      throw EUsageError(Arguments.back() + " wants a value");
  // CLI11 takes the arguments last first.
  std::vector<std::string> Reversed(Arguments.rbegin(), Arguments.rend());
  try {
    FApp->parse(Reversed);
  } catch (const CLI::ParseError& Error) {
    throw EUsageError(Error.what());
  }
  if (FLeaveOthers) return;
  const std::vector<std::string> Extras = FApp->remaining();
  // A lone dash counts as a plain argument. Unknown options are looked for first, so "x --y" is
  // refused for --y even where x is unexpected too.
  const auto Unknown = std::find_if(Extras.begin(), Extras.end(), [](const std::string& Each) {
    return Each.size() > 1 && Each.front() == '-';
  });
  if (Unknown != Extras.end()) throw EUsageError("unknown option: '" + *Unknown + "'");
  if (!Extras.empty() && !FPositionals)
    throw EUsageError("unexpected argument: '" + Extras.front() + "'");
}

std::string TCommandLine::Help() const {
  std::string Text = FHead;
  for (const TRow& Row : FRows)
    Text +=
        Laid(Row.Name,
             Row.Option ? WithDefault(Row.Option->get_description(), Row.Option->get_default_str())
                        : Row.Description,
             FColumn);
  return Text + FTail;
}
