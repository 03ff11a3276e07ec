// JSON that comes from outside or goes out of the programs. Text from outside (a player's
// message, a file name, a protocol line) need not be UTF-8, and numbers in it need not fit the
// types they are read into; the JSON library raises on the one and converts the other without a
// check. These are the only ways the programs write JSON and read its whole numbers.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Value as text, every byte sequence that is not UTF-8 replaced by U+FFFD; Indent as dump's.
template <class TJson>
std::string JsonText(const TJson& Value, int Indent = -1) {
  return Value.dump(Indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Text parsed, or a discarded value for anything that is not one whole JSON text: a syntax
// error, a number beyond a double, a NUL byte (which the library would take for the end).
template <class TJson = nlohmann::json>
TJson ParsedJson(const std::string& Text) {
  if (Text.find('\0') != std::string::npos) return TJson(TJson::value_t::discarded);
  return TJson::parse(Text, nullptr, false);
}

// The whole number Value holds when it lies from Least to Most; nothing for a fraction, a
// number out of that range, or any value that is no number.
template <class TJson>
std::optional<int64_t> JsonInteger(const TJson& Value, int64_t Least, int64_t Most) {
  int64_t Number = 0;
  if (Value.is_number_unsigned()) {
    const uint64_t Unsigned = Value.template get<uint64_t>();
    if (Unsigned > uint64_t(INT64_MAX)) return std::nullopt;
    Number = int64_t(Unsigned);
  } else if (Value.is_number_integer()) {
    Number = Value.template get<int64_t>();
  } else {
    return std::nullopt;
  }
  if (Number < Least || Number > Most) return std::nullopt;
  return Number;
}
