// The HTML report shown in a real browser: headless Chromium takes a screenshot of it, and the
// picture must show the score matrix's colours and the rating bars.
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include "tests/support/uHeadlessChromium.h"
#include "tests/tournament/uTournamentFixture.h"
#include "tournament/uHtmlReport.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<std::array<uint8_t, 3>> Pixels;
  explicit TPicture(const std::filesystem::path& File) {
    int Channels = 0;
    unsigned char* Data = stbi_load(File.c_str(), &Width, &Height, &Channels, 3);
    if (!Data) return;
    for (int I = 0; I < Width * Height; ++I)
      Pixels.push_back({Data[3 * I], Data[3 * I + 1], Data[3 * I + 2]});
    stbi_image_free(Data);
  }
  int Count(const std::array<uint8_t, 3>& Colour) const {
    int Count = 0;
    for (const auto& Pixel : Pixels) {
      bool Near = true;
      for (size_t C = 0; C < 3; ++C)
        Near = Near && std::abs(int(Pixel[C]) - int(Colour[C])) <= 3;
      Count += Near;
    }
    return Count;
  }
};

TChildResult Screenshot(const std::filesystem::path& Page, const std::filesystem::path& Picture,
                        const std::filesystem::path& Profile) {
  return RunChild(HeadlessChromium(
      Profile, {"--hide-scrollbars", "--window-size=900,1000", "--screenshot=" + Picture.string()},
      "file://" + Page.string()));
}

TEST(TournamentReport, ChromiumShowsTheScoreMatrixAndTheRatings) {
  TScratchFolder Scratch;
  const std::filesystem::path Page = Scratch / "report.html";
  const TChildResult Run =
      Tournament({"--db", Scratch / "t.sqlite", "--quiet", "--report", Page, SamplePlayer("idle"),
                  SamplePlayer("rusher"), SamplePlayer("tactician")});
  ASSERT_EQ(Run.ExitStatus, 0) << Run.Err;
  const std::string Html = ReadFile(Page);
  EXPECT_FALSE(std::regex_search(Html, std::regex("https?:|<script|<link|<img|src=|url\\(")))
      << "the page loads nothing";
  EXPECT_NE(Html.find("<svg"), std::string::npos);

  const TChildResult Chromium = Screenshot(Page, Scratch / "report.png", Scratch / "profile");
  ASSERT_EQ(Chromium.ExitStatus, 0) << Chromium.Err;
  const TPicture Picture(Scratch / "report.png");
  ASSERT_EQ(Picture.Width, 900) << "no picture";
  // Each of the six cells off the diagonal is a 64-pixel square less its border: tactician won
  // every game against both, rusher against idle, idle none.
  const int Cell = 60 * 60;
  EXPECT_GT(Picture.Count(ScoreColour(1)), 3 * Cell * 8 / 10) << "three green cells";
  EXPECT_GT(Picture.Count(ScoreColour(0)), 3 * Cell * 8 / 10) << "three red cells";
  EXPECT_GT(Picture.Count({0x4a, 0x7a, 0xb5}), 3 * 16 * 40) << "three rating bars";
}

}  // namespace
