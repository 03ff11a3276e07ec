// Players' notes in a replay: what a player wrote while one of its entry points ran, one note a
// line. Whoever has the replay reads them, so they are text bounded in size, kept as valid
// UTF-8, and shown escaped wherever they are shown. A note "mark X Y TEXT" also marks the cell
// (X, Y) with TEXT for the turn it was written in.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t NoteLineLimit = 500;        // bytes of one note, after cutting
constexpr size_t NoteTeamLimit = 64 * 1024;  // bytes of all of one team's notes in a match

struct TNote {
  int32_t Team;
  std::string Entry;  // "load", "Initialize", "PlaceUnits", "Proceed2", "Finalize"
  int32_t Round;      // 0 before the first round; "Finalize" has the last round's
  std::string Text;   // valid UTF-8, no line feed, at most NoteLineLimit bytes
};

// What was left out of a team's notes once its limit was reached.
struct TNotesLeftOut {
  int64_t Lines = 0;
  int64_t Bytes = 0;
};

// Text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view Text);

// Keeps the notes of a match within the bounds: each line cut to NoteLineLimit bytes (ending in
// "…" when cut), each team's notes up to NoteTeamLimit bytes, and after that only counted.
class TNoteBook {
 public:
  // The notes Text makes, one per line (empty lines are none), that are still within the team's
  // limit. LostBytes and LostLines count output that was lost before it came here.
  std::vector<TNote> Add(int32_t Team, const std::string& Entry, int32_t Round,
                         std::string_view Text, int64_t LostBytes = 0, int64_t LostLines = 0);
  // Whether Team's notes have reached the limit, and what was left out since.
  const TNotesLeftOut* LeftOut(int32_t Team) const;

 private:
  std::map<int32_t, size_t> FKept;  // bytes kept, by team
  std::map<int32_t, TNotesLeftOut> FLeftOut;
};

// The note that says what was left out of Team's notes.
std::string LeftOutText(const TNotesLeftOut& LeftOut);

struct TNoteMark {
  int32_t X;
  int32_t Y;
  std::string Text;
};

// The mark that Text asks for: "mark X Y TEXT", X and Y integers, TEXT possibly empty.
std::optional<TNoteMark> MarkOf(const std::string& Text);
