/*
 * Turns the arena's calls to a player into JSON lines, and the player's JSON lines into requests
 * on the host. An entry line first stores what it lends in FField and FLists; the player's
 * requests then come one at a time through Take, which sorts them by "call" and answers them from
 * FHost, until EndEntry drops the lists. A fault found in a line is thrown as TBroken and leaves
 * TakeHello or Take as a TProtocolBreak. Hello has to run before commands are taken, as it sets
 * the team they are checked against, and TakeHello settles which answers WithCarried adds later.
 */
#include "protocol/uProtocolSession.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "base/uJsonText.h"
#include "model/uTerrains.h"
#include "model/uUnitKinds.h"

namespace {

using TJson = nlohmann::ordered_json;
using K = TValueKind;

// A name's position is the number that crosses the boundary: "dUp" is decoded to 2, and 2 is
// encoded as "dUp". The order must therefore stay that of the enumerations' values.
constexpr const char* DirectionNames[] = {"dRight", "dLeft", "dUp", "dDown"};
constexpr const char* UnitStateNames[] = {"usReady", "usMoved", "usDone"};

// A kind without names gives an empty span, which makes DecodeParameter refuse whatever the player
// sent for it.
std::span<const char* const> EnumeratorNames(TValueKind Kind) {
  switch (Kind) {
    case K::UnitType:
      return KindNames();
    case K::Direction:
      return DirectionNames;
    case K::Terrain:
      return TerrainNames();
    case K::UnitState:
      return UnitStateNames;
    default:
      return {};
  }
}

std::string Quoted(const std::string& Text) {
  return "\"" + Text + "\"";
}

// The protocol names a plain method's parameters as the player header does, in lower case:
// "x", "y", "coordinate", "direction".
std::vector<std::string> ParameterNames(TMethod Method) {
  // Built once, at the first call, and indexed by the method's number. A method outside
  // ARENA_PLAIN_METHODS keeps an empty list.
  static const std::array<std::vector<std::string>, MethodCount> Names = [] {
    std::array<std::vector<std::string>, MethodCount> All;
    // A word is stored only when a separator follows it: "(X, Y)" gives "x" and "y", while "X, Y"
    // would give "x" alone.
    const auto Split = [](std::string Text) {
      std::vector<std::string> Words;
      std::string Word;
      for (char C : Text) {
        if (std::isalnum(static_cast<unsigned char>(C))) {
          Word += char(std::tolower(static_cast<unsigned char>(C)));
        } else if (!Word.empty()) {
          Words.push_back(Word);
          Word.clear();
        }
      }
      return Words;
    };
// The # operator takes the arguments as they are spelled in the method table, so renaming one
// there renames the field that players must send.
#define ARENA_PARAMETER_NAMES(Method, Target, Interface, Answer, Parameters, Arguments) \
  All[size_t(TMethod::Method)] = Split(#Arguments);
    ARENA_PLAIN_METHODS(ARENA_PARAMETER_NAMES)
#undef ARENA_PARAMETER_NAMES
    return All;
  }();
  return Names[size_t(Method)];
}

// One unit or field target is enough to be plain. The three interface methods are left out even
// with such a target, so Take refuses them in its default case.
bool IsPlain(TMethod Method) {
  for (TTarget Target : MethodShape(Method).Targets)
    if (Target == TTarget::Unit || Target == TTarget::Field)
      return Method != TMethod::QueryInterface && Method != TMethod::AddRef &&
             Method != TMethod::Release;
  return false;
}

// The queries whose answers may be carried: those of a unit alone that answer the same until the
// next command.
bool IsCarriable(TMethod Method) {
  // Carried fills in nothing but the method and a unit's handle, so a query qualifies only if its
  // first target is a unit and it has no first parameter.
  const TMethodShape& Shape = MethodShape(Method);
  return Shape.Repeatable && Shape.Targets[0] == TTarget::Unit && Shape.Parameters[0] == K::None;
}

// A reason for a broken line, thrown inside Take and caught there alone.
struct TBroken {
  std::string Problem;
};

// A missing field, a value of another type and a number outside 32 bits all end in the same
// message. The bounds given to JsonInteger are what makes the narrowing at the end lossless.
int32_t IntegerField(const TJson& Message, const std::string& Name) {
  const auto Found = Message.find(Name);
  const std::optional<int64_t> Number =
      Found == Message.end() ? std::nullopt
                             : JsonInteger(*Found, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max());
  if (!Number) throw TBroken{"wants " + Quoted(Name) + " as an integer"};
  return int32_t(*Number);
}

// Slots is a reference and moves on by as many places as the value takes: two for a point, one for
// anything else. A point followed by a direction thus fills slots 0 and 1, then 2.
void DecodeParameter(const TJson& Message, const std::string& Name, TValueKind Kind,
                     int32_t*& Slots) {
  if (Kind == K::Integer) {
    *Slots++ = IntegerField(Message, Name);
    return;
  }
  const auto Found = Message.find(Name);
  if (Kind == K::Point) {
    // The order of the tests matters: Found is read only once it is known to exist, and the two
    // elements only once the size is known to be 2.
    if (Found == Message.end() || !Found->is_array() || Found->size() != 2 ||
        !(*Found)[0].is_number_integer() || !(*Found)[1].is_number_integer())
      throw TBroken{"wants " + Quoted(Name) + " as a cell [x, y]"};
    // Wrapping the pair in an object lets IntegerField apply its range check to each coordinate. A
    // number that is too large is then reported under "x" or "y", not under the parameter's own
    // name.
    TJson Cell = TJson::object({{"x", (*Found)[0]}, {"y", (*Found)[1]}});
    *Slots++ = IntegerField(Cell, "x");
    *Slots++ = IntegerField(Cell, "y");
    return;
  }
  const std::span<const char* const> Names = EnumeratorNames(Kind);
  // The match is exact, case included, and the index found is the value: "dLeft" becomes 1. A
  // missing field, a non-string and an unknown name all fall through to the message that lists the
  // choices.
  if (Found != Message.end() && Found->is_string())
    for (size_t I = 0; I < Names.size(); ++I)
      if (*Found == Names[I]) {
        *Slots++ = int32_t(I);
        return;
      }
  std::string Choices;
  for (const char* Choice : Names)
    Choices += (Choices.empty() ? "" : ", ") + std::string(Choice);
  throw TBroken{"wants " + Quoted(Name) + " as one of " + Choices};
}

TJson EncodeValue(TValueKind Kind, const TAnswer& Answer) {
  const int32_t Value = Answer.Values[0];
  switch (Kind) {
    case K::Boolean:
      return Value != 0;
    case K::Point:
      return TJson::array({Answer.Values[0], Answer.Values[1]});
    case K::UnitType:
    case K::Direction:
    case K::Terrain:
    case K::UnitState: {
      const std::span<const char* const> Names = EnumeratorNames(Kind);
      // A number that has no name is sent as it is instead of reading past the names. The sign is
      // tested before the cast, which would turn a negative value into a huge index.
      return Value >= 0 && size_t(Value) < Names.size() ? TJson(Names[Value]) : TJson(Value);
    }
    default:
      return Value;
  }
}

std::string Line(const TJson& Message) {
  return JsonText(Message);
}

TJson Handles(TPlayerHost& Host, const IWarUnitList& List) {
  TJson Units = TJson::array();
  for (int32_t I = 0; I < List.Count(); ++I)
    Units.push_back(Host.LendUnit(List.Item(I)));
  return Units;
}

// A null list gives an empty array; that is the case during PlaceUnits, which lends no enemies.
TJson Handles(TPlayerHost& Host, const IEnemyUnitList* List) {
  TJson Units = TJson::array();
  // Every entry of the rules' enemy lists is a unit of the roster, which is an IWarUnit.
  for (int32_t I = 0; List && I < List->Count(); ++I)
    Units.push_back(Host.LendUnit(static_cast<IWarUnit*>(List->Item(I))));
  return Units;
}

// The queries named under "carry", each once; none when there is no "carry".
std::vector<TMethod> CarriedQueries(const TJson& Message) {
  std::vector<TMethod> Queries;
  const auto Found = Message.find("carry");
  if (Found == Message.end()) return Queries;
  if (!Found->is_array()) throw TBroken{"wants \"carry\" as a list of unit queries"};
  for (const TJson& Name : *Found) {
    const std::optional<TMethod> Method =
        Name.is_string() ? MethodByName(Name.get<std::string>()) : std::nullopt;
    if (!Method || !IsCarriable(*Method))
      throw TBroken{"names " + Name.dump() + " under \"carry\", which is no unit query"};
    // The order of first naming is kept, and Carried writes its fields in that order.
    if (std::find(Queries.begin(), Queries.end(), *Method) == Queries.end())
      Queries.push_back(*Method);
  }
  return Queries;
}

// Callers may use find on the result without a further check, because anything but a JSON object
// ends here as TBroken.
TJson ParseObject(const std::string& Text) {
  // The JSON library takes a NUL for the end of the text and would read no further.
  if (Text.find('\0') != std::string::npos) throw TBroken{"holds a NUL byte"};
  TJson Message;
  try {
    Message = TJson::parse(Text);
  } catch (const nlohmann::json::exception& Error) {
    std::string What = Error.what();
    // "[json.exception.parse_error.101] parse error at ...": the bracket says nothing to a player.
    if (const size_t End = What.find("] "); What.starts_with("[json.") && End != std::string::npos)
      What = What.substr(End + 2);
    throw TBroken{"is not JSON: " + What};
  }
  if (!Message.is_object()) throw TBroken{"is not a JSON object"};
  return Message;
}

}  // namespace

std::string TProtocolSession::Hello(int32_t Team, const IWarUnitList& Army, IWarField& Field) {
  FTeam = Team;
  FField = FHost.LendField(&Field);
  TJson Terrain = TJson::array();
  // X runs over the height and Y over the width, so the player reads a cell as terrain[x][y]. A
  // field of height 2 and width 3 gives two arrays of three names.
  for (int32_t X = 0; X < Field.Height(); ++X) {
    TJson Column = TJson::array();
    for (int32_t Y = 0; Y < Field.Width(); ++Y)
      Column.push_back(TerrainKind(Field.Terrain(X, Y)).Name);
    Terrain.push_back(Column);
  }
  TJson Units = TJson::array();
  for (int32_t I = 0; I < Army.Count(); ++I) {
    IWarUnit* Unit = Army.Item(I);
    Units.push_back({{"unit", FHost.LendUnit(Unit)}, {"kind", UnitKind(Unit->UnitType()).Name}});
  }
  return Line(
      {{"hello", "arena"},
       {"protocol", Version},
       {"release", ReleaseVersion},
       {"team", Team},
       {"field", {{"height", Field.Height()}, {"width", Field.Width()}, {"terrain", Terrain}}},
       {"army", Units}});
}

std::variant<int32_t, TProtocolBreak> TProtocolSession::TakeHello(const std::string& Text) {
  try {
    const TJson Message = ParseObject(Text);
    const int32_t Protocol = IntegerField(Message, "protocol");
    if (Protocol != Version)
      throw TBroken{"speaks protocol " + std::to_string(Protocol) + "; the arena speaks " +
                    std::to_string(Version)};
    const int32_t Release = IntegerField(Message, "release");
    // Assigned after both numbers have passed, and CarriedQueries throws before the assignment, so
    // a broken answer leaves FCarried as it was. The release number is handed back without being
    // judged here.
    FCarried = CarriedQueries(Message);
    return Release;
  } catch (const TBroken& Broken) {
    return TProtocolBreak{Broken.Problem};
  }
}

std::string TProtocolSession::Initialize() {
  return Line({{"entry", "Initialize"}});
}

std::string TProtocolSession::PlaceUnits(int32_t Team, const IWarUnitList& YourUnits,
                                         IWarField& Field) {
  FField = FHost.LendField(&Field);
  // The zero handle makes ListCall refuse "enemies" during this entry. FLists has to be set before
  // WithCarried, which reads the units from it.
  FLists = {&YourUnits, nullptr, FHost.LendList(&YourUnits), 0};
  return WithCarried({{"entry", "PlaceUnits"}, {"team", Team}, {"own", Handles(FHost, YourUnits)}});
}

std::string TProtocolSession::Proceed(int32_t Round, const IWarUnitList& YourUnits,
                                      const IEnemyUnitList& EnemyUnits, IWarField& Field) {
  FField = FHost.LendField(&Field);
  FLists = {&YourUnits, &EnemyUnits, FHost.LendList(&YourUnits), FHost.LendList(&EnemyUnits)};
  return WithCarried({{"entry", "Proceed2"},
                      {"round", Round},
                      {"own", Handles(FHost, YourUnits)},
                      {"enemies", Handles(FHost, &EnemyUnits)}});
}

std::string TProtocolSession::Finalize() {
  return Line({{"entry", "Finalize"}});
}

// The list pointers belong to the caller of the entry, so they must not outlast it. With the
// handles back at 0, ListCall refuses both lists until the next entry; the field, the team and the
// carried queries stay.
void TProtocolSession::EndEntry() {
  FHost.EndCall();
  FLists = {};
}

TProtocolReply TProtocolSession::Take(const std::string& Text) {
  try {
    const TJson Message = ParseObject(Text);
    const auto Call = Message.find("call");
    if (Call == Message.end() || !Call->is_string()) throw TBroken{"has no \"call\""};
    const std::string Name = *Call;
    if (Name == "done") return TProtocolDone{};
    if (Name == "note") {
      const auto Text = Message.find("text");
      if (Text == Message.end() || !Text->is_string()) throw TBroken{"wants \"text\" as a text"};
      return TProtocolNote{Text->get<std::string>()};
    }
    if (Name == "GetReleaseVersion") return TProtocolAnswer{Line({{"answer", ReleaseVersion}})};
    const std::optional<TMethod> Method = MethodByName(Name);
    if (!Method) throw TBroken{"asks for " + Quoted(Name) + ", which is no request"};
    if (IsPlain(*Method)) return Plain(*Method, Message);
    // Methods that are neither plain nor handled here exist at the boundary but not in the
    // protocol, so they get the same words as an unknown name.
    switch (*Method) {
      case TMethod::Count:
      case TMethod::Item:
        return ListCall(*Method, Message);
      case TMethod::GetUnits:
        return GetUnits();
      default:
        throw TBroken{"asks for " + Quoted(Name) + ", which is no request"};
    }
  } catch (const TBroken& Broken) {
    return TProtocolBreak{Broken.Problem};
  }
}

THandle TProtocolSession::UnitNamed(const TJson& Message, TMethod Method) const {
  const int32_t Handle = IntegerField(Message, "unit");
  // Zero and negative numbers are refused without asking the host.
  IWarUnit* Unit = Handle > 0 ? FHost.UnitOf(THandle(Handle)) : nullptr;
  if (!Unit) throw TBroken{"names no unit it was given: " + std::to_string(Handle)};
  // A library's command for an enemy is refused; a protocol player that sends one has a bug.
  if (IsCommand(Method) && Unit->Team() != FTeam)
    throw TBroken{"commands unit " + std::to_string(Handle) + ", which is not its own"};
  return THandle(Handle);
}

TProtocolAnswer TProtocolSession::Plain(TMethod Method, const TJson& Message) {
  const TMethodShape& Shape = MethodShape(Method);
  TRequest Request{};
  Request.Method = Method;
  // The first target decides: a unit method needs "unit" in the message, any other plain method
  // goes to the field lent last.
  Request.Object = Shape.Targets[0] == TTarget::Unit ? UnitNamed(Message, Method) : FField;
  const std::vector<std::string> Names = ParameterNames(Method);
  // Names and Shape.Parameters are walked by the same index, so both descriptions of a method must
  // list its parameters in the same order. Request starts zeroed, which leaves unused slots at 0.
  int32_t* Slots = Request.Arguments.data();
  for (size_t I = 0; I < Names.size(); ++I)
    DecodeParameter(Message, Names[I], Shape.Parameters[I], Slots);
  const TAnswer Answer = FHost.Answer(Request);
  TJson Reply = {{"answer", EncodeValue(Shape.Answers[0], Answer)}};
  if (!IsCommand(Method)) return {Line(Reply)};
  // A command can change who is on the field, so the enemies and the carried answers are read
  // after it has been carried out. A query has already returned above without them.
  Reply["enemies"] = Handles(FHost, FLists.Enemies);
  return {WithCarried(std::move(Reply))};
}

TProtocolAnswer TProtocolSession::ListCall(TMethod Method, const TJson& Message) {
  const auto Found = Message.find("list");
  const bool Own = Found != Message.end() && *Found == "own";
  if (!Own && (Found == Message.end() || *Found != "enemies"))
    throw TBroken{"wants \"list\" as \"own\" or \"enemies\""};
  const THandle List = Own ? FLists.OwnHandle : FLists.EnemiesHandle;
  // Handle and pointer are set together for each entry, so a non-zero handle also means that the
  // pointer used for Count below is not null.
  if (!List) throw TBroken{"asks for a list that this entry point does not lend"};
  TRequest Request{};
  Request.Method = Method;
  Request.Object = List;
  if (Method == TMethod::Item) {
    const int32_t Index = IntegerField(Message, "index");
    const int32_t Count = Own ? FLists.Own->Count() : FLists.Enemies->Count();
    // Indexes start at 0: a list of 3 takes 0 to 2. The check comes before the host is asked, so a
    // bad index breaks the line instead of reaching the list.
    if (Index < 0 || Index >= Count)
      throw TBroken{"asks for item " + std::to_string(Index) + " of a list of " +
                    std::to_string(Count)};
    Request.Arguments[0] = Index;
    return {Line({{"answer", FHost.Answer(Request).Objects[0]}})};
  }
  return {Line({{"answer", FHost.Answer(Request).Values[0]}})};
}

// GetUnits has only handles, not list pointers, so the list is read through Count and Item
// requests. One Request serves them all, with just the method and the index changing; handle 0
// gives an empty array.
TJson TProtocolSession::Contents(THandle List) {
  TJson Units = TJson::array();
  if (!List) return Units;
  TRequest Request{};
  Request.Method = TMethod::Count;
  Request.Object = List;
  const int32_t Count = FHost.Answer(Request).Values[0];
  Request.Method = TMethod::Item;
  for (int32_t I = 0; I < Count; ++I) {
    Request.Arguments[0] = I;
    Units.push_back(FHost.Answer(Request).Objects[0]);
  }
  return Units;
}

// The lists of the team whose turn it is, after a fresh look; the field, which the player knows
// from the hello, is not asked for.
TProtocolAnswer TProtocolSession::GetUnits() {
  TRequest Request{};
  Request.Method = TMethod::GetUnits;
  // The first two arguments ask for the own and the enemy list, which come back as Objects[0] and
  // Objects[1]. Both are copied out whole and FLists is left alone, so "list" requests keep to the
  // lists of the entry.
  Request.Arguments = {1, 1, 0};
  const TAnswer Answer = FHost.Answer(Request);
  return {
      Line({{"answer",
             {{"own", Contents(Answer.Objects[0])}, {"enemies", Contents(Answer.Objects[1])}}}})};
}

std::string TProtocolSession::WithCarried(TJson Message) {
  if (!FCarried.empty()) Message["carried"] = Carried();
  return Line(Message);
}

// The units of the entry's lists, the own list first, each once, and for each query the
// answers in the same order. Looked at unseen by the host side's observer: the player asked
// nothing, and until its next command the same queries would answer the same.
TJson TProtocolSession::Carried() {
  std::vector<THandle> Units;
  const auto Add = [&Units](const TJson& Handles) {
    // A linear search keeps each handle at its first place: own [3, 5] and enemies [7, 5] give [3,
    // 5, 7].
    for (const TJson& Handle : Handles)
      if (std::find(Units.begin(), Units.end(), Handle.get<THandle>()) == Units.end())
        Units.push_back(Handle.get<THandle>());
  };
  // The overload for own lists takes a reference, so null has to be ruled out here; the one for
  // enemies accepts null itself.
  if (FLists.Own) Add(Handles(FHost, *FLists.Own));
  Add(Handles(FHost, FLists.Enemies));
  TJson Carried = {{"units", Units}};
  for (const TMethod Method : FCarried) {
    TJson Answers = TJson::array();
    TRequest Request{};
    Request.Method = Method;
    // Answers line up with "units" by position: with units [3, 5, 7], the second answer of every
    // query is that of unit 5.
    for (const THandle Unit : Units) {
      Request.Object = Unit;
      Answers.push_back(EncodeValue(MethodShape(Method).Answers[0], FHost.Look(Request)));
    }
    Carried[std::string(MethodShape(Method).Name)] = std::move(Answers);
  }
  return Carried;
}
