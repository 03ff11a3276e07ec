// The program's standard error box: an error that escapes a window handler ends that handler and
// is reported here, in a critical message box with its text.
#pragma once

#include <functional>
#include <string>

void RunReportingErrors(const std::function<void()>& Handler);

// The same box for an error that is reported as a value, such as a player's fault.
void ShowErrorBox(const std::string& Text);
