// The program's standard error box: an error that escapes a window handler ends that handler and
// is reported here, in a critical message box with its text.
#pragma once

#include <functional>

void RunReportingErrors(const std::function<void()>& Handler);
