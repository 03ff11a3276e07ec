// How the engine reads the files it is given: only regular files, opened so that nothing (a FIFO,
// a device) can make it wait, read whole up to a size the caller names.
#pragma once

#include <cstddef>
#include <string>

// Reads the file at Filename into Bytes. Answers false, with Bytes empty and Reason saying why in
// a few words ("No such file or directory", "not a regular file", "larger than 4 MiB"), when the
// file cannot be opened, is not a regular file, is larger than MaxBytes or cannot be read.
bool ReadRegularFile(const char* Filename, size_t MaxBytes, std::string& Bytes,
                     std::string& Reason);
