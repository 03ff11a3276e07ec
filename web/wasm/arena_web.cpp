// The replay page's program: what the page's script calls, once to open the replay and then once
// an animation frame to draw the board, and for every control. The view is the desktop viewer's:
// the same render host, engine, sprites and replay player, offscreen, its frames read back.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/uJsonText.h"
#include "display/uGraphics.h"
#include "replay/uReplayCaption.h"
#include "replay/uReplayFile.h"
#include "replay/uReplayPlayer.h"

namespace {

constexpr int32_t ViewSize = 640;

struct TPage {
  TReplay Replay;
  std::unique_ptr<TReplayPlayer> Player;
  std::vector<uint32_t> Frame = std::vector<uint32_t>(size_t(ViewSize) * ViewSize);
  std::vector<uint8_t> Rgba = std::vector<uint8_t>(size_t(ViewSize) * ViewSize * 4);
  std::string Text;  // the last text handed to the page
};

TPage* Page = nullptr;

const char* Handed(std::string Text) {
  Page->Text = std::move(Text);
  return Page->Text.c_str();
}

nlohmann::json Army(const nlohmann::json& Header, int32_t Team) {
  const auto Armies = Header.find("armies");
  if (Armies == Header.end() || !Armies->is_object()) return nullptr;
  const auto Found = Armies->find(std::to_string(Team));
  return Found == Armies->end() ? nullptr : *Found;
}

}  // namespace

extern "C" {

// Reads the replay (the whole file's text); an empty text when it is readable, else why not.
EMSCRIPTEN_KEEPALIVE const char* arena_open(const char* Text) {
  static TPage Opened;
  Page = &Opened;
  try {
    std::istringstream Stream{std::string(Text)};
    Page->Replay = ReadReplay(Stream, "the replay");
  } catch (const EReplayError& Error) {
    Page->Player.reset();
    return Handed(Error.what());
  }
  TGameGraphics::Initialize(0, ViewSize, ViewSize, nullptr);
  Page->Player = std::make_unique<TReplayPlayer>(Page->Replay);
  return Handed("");
}

// Advances the replay by Seconds and draws the board; the frame as RGBA bytes, 640 by 640.
EMSCRIPTEN_KEEPALIVE const uint8_t* arena_frame(double Seconds) {
  if (!EngineRenderer) return nullptr;
  EngineRenderer->BeginRender();
  EngineRenderer->Clear(0);
  Page->Player->Frame(Seconds);
  EngineRenderer->EndRender();
  if (!EngineRenderer->CopyLastFrame(Page->Frame.data(), int32_t(Page->Frame.size())))
    return nullptr;
  for (size_t I = 0; I < Page->Frame.size(); ++I) {
    const uint32_t Pixel = Page->Frame[I];
    Page->Rgba[I * 4] = uint8_t(Pixel >> 16);
    Page->Rgba[I * 4 + 1] = uint8_t(Pixel >> 8);
    Page->Rgba[I * 4 + 2] = uint8_t(Pixel);
    Page->Rgba[I * 4 + 3] = 255;
  }
  return Page->Rgba.data();
}

EMSCRIPTEN_KEEPALIVE void arena_set_playing(int Playing) {
  Page->Player->SetPlaying(Playing != 0);
}
EMSCRIPTEN_KEEPALIVE int arena_playing() {
  return Page->Player->Playing();
}
EMSCRIPTEN_KEEPALIVE void arena_step_record() {
  Page->Player->StepRecord();
}
EMSCRIPTEN_KEEPALIVE void arena_step_turn() {
  Page->Player->StepTurn();
}
EMSCRIPTEN_KEEPALIVE void arena_back_turn() {
  Page->Player->BackTurn();
}
EMSCRIPTEN_KEEPALIVE void arena_to_start() {
  Page->Player->SeekRecord(0);
}
EMSCRIPTEN_KEEPALIVE void arena_to_end() {
  Page->Player->SeekAfterRound(Page->Player->Rounds());
}
EMSCRIPTEN_KEEPALIVE void arena_after_round(int32_t Round) {
  Page->Player->SeekAfterRound(Round);
}
EMSCRIPTEN_KEEPALIVE void arena_set_speed(double Speed) {
  Page->Player->SetSpeed(Speed);
}
EMSCRIPTEN_KEEPALIVE double arena_speed() {
  return Page->Player->Speed();
}

// Where the replay stands, for the controls, the caption and the notes beside the board:
// {"round", "rounds", "playing", "at_end", "status", "caption": {"players", "progress"},
// "notes": [{"team", "entry", "round", "text", "mark"}]}.
EMSCRIPTEN_KEEPALIVE const char* arena_state() {
  const TReplayPlayer& Player = *Page->Player;
  const TCaption Caption = CaptionOf(Player);
  nlohmann::json Notes = nlohmann::json::array();
  for (const TReplayNote* Note : Player.Notes())
    Notes.push_back({{"team", Note->Note.Team},
                     {"entry", Note->Note.Entry},
                     {"round", Note->Note.Round},
                     {"text", Note->Note.Text},
                     {"mark", bool(Note->Mark)}});
  return Handed(JsonText(nlohmann::json{
      {"round", Player.Round()},
      {"rounds", Player.Rounds()},
      {"playing", Player.Playing()},
      {"at_end", Player.AtEnd()},
      {"status", Player.StatusLine()},
      {"caption", {{"players", PlayersLine(Caption.Players)}, {"progress", Caption.Progress}}},
      {"notes", Notes}}));
}

// What the page says of the match: {"players", "armies": {"1", "2"}, "map", "result"}.
EMSCRIPTEN_KEEPALIVE const char* arena_match() {
  const TReplay& Replay = Page->Replay;
  const auto Map = Replay.Header.find("map");
  return Handed(JsonText(
      nlohmann::json{{"players", {PlayerName(Replay, 1), PlayerName(Replay, 2)}},
                     {"armies", {{"1", Army(Replay.Header, 1)}, {"2", Army(Replay.Header, 2)}}},
                     {"map", Map != Replay.Header.end() && Map->is_string() ? *Map : "standard"},
                     {"result", ResultText(Replay)}}));
}
}
