// The fields of a multipart/form-data body, as a browser's form or curl -F sends them.
#pragma once

#include <map>
#include <optional>
#include <string>

struct TFormField {
  std::string FileName;  // the name the client gave the file, when it is a file
  std::string Value;
};

// The fields by name, or nothing when ContentType names no boundary or the body is not made of
// parts between it.
std::optional<std::map<std::string, TFormField>> ParseMultipart(const std::string& ContentType,
                                                                const std::string& Body);
