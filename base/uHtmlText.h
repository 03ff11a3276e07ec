// Text that goes into a web page: every page of ours writes names, notes and results through
// this, so that no text from a file or a player is ever read as markup.
#pragma once

#include <string>

// Text made safe inside HTML elements and attribute values.
std::string HtmlEscaped(const std::string& Text);
