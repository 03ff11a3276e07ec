/*
 * Copies text byte by byte, with entities for the five characters that markup gives a meaning.
 */
#include "base/uHtmlText.h"

std::string HtmlEscaped(const std::string& Text) {
  std::string Escaped;
  for (const char C : Text) {
    switch (C) {
      case '&':
        Escaped += "&amp;";
        break;
      case '<':
        Escaped += "&lt;";
        break;
      case '>':
        Escaped += "&gt;";
        break;
      case '"':
        Escaped += "&quot;";
        break;
      case '\'':
        Escaped += "&#39;";
        break;
      // Bytes of multi-byte UTF-8 characters pass unchanged here.
      default:
        Escaped += C;
    }
  }
  return Escaped;
}
