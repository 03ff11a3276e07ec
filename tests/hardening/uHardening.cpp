/*
 * Locates the players for the hardening tests and parses the report of a finished run.
 */
#include "tests/hardening/uHardening.h"

#include <gtest/gtest.h>

std::string HostileProtocolPlayer(const std::string& Mode) {
  UsePythonKit();
  return PythonPlayer(std::filesystem::path(ARENA_HARDENING_SCRIPTS_DIR) / "hostile.py", Mode);
}

std::filesystem::path HardeningPlayer(const std::string& Name) {
  return std::filesystem::path(ARENA_HARDENING_PLAYERS_DIR) / (Name + ".dll");
}

nlohmann::json PlayedReport(const TProgramRun& Run) {
  EXPECT_EQ(Run.Status, 0) << Run.Err;
  // Without exceptions, unreadable output becomes a discarded value, which is no object and so
  // fails the check below.
  const nlohmann::json Report = nlohmann::json::parse(Run.Out, nullptr, false);
  EXPECT_TRUE(Report.is_object()) << "the report is one JSON object: " << Run.Out << Run.Err;
  return Report.is_object() ? Report : nlohmann::json::object();
}
