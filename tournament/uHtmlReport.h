// The standings as one self-contained HTML page: the table, the ratings as bars with their
// intervals and the score matrix as a coloured grid, drawn in inline SVG. The page loads
// nothing: no script, no style sheet, no font, no picture from anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tournament/uStandings.h"

std::string HtmlReport(const TStandings& Standings);

// The ratings as inline SVG: a row a player, a bar up to the rating and a whisker across its
// interval, on a common axis.
std::string RatingBarsSvg(const TStandings& Standings);

// The colour of a score-matrix cell, from red for nothing scored through yellow for half to
// green for everything, as red, green and blue.
std::array<uint8_t, 3> ScoreColour(double Fraction);

// Text made safe inside HTML elements and attribute values.
std::string HtmlEscaped(const std::string& Text);
