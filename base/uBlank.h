// The blanks that the arena's texts allow between their words and numbers: a space or a tab.
#pragma once

inline bool IsBlank(char C) {
  return C == ' ' || C == '\t';
}
