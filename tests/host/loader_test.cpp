// The plug-in loader against real libraries in folders made for each test.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <fstream>

#include "match/uLoader.h"
#include "tests/host/uTestArena.h"

namespace {

// Asks the dynamic linker which file stands behind a row's handle and returns the bare file name,
// so a test can tell which library filled which row. If the query fails, Map stays null and the
// result is empty.
std::string LoadedPath(const TDLLInfo& Row) {
  link_map* Map = nullptr;
  dlinfo(reinterpret_cast<void*>(Row.LibHandle), RTLD_DI_LINKMAP, &Map);
  return Map ? std::filesystem::path(Map->l_name).filename().string() : "";
}

// Looks a symbol up through the row's own handle; null when it is not found.
void* Export(const TDLLInfo& Row, const char* Name) {
  return dlsym(reinterpret_cast<void*>(Row.LibHandle), Name);
}

TEST(Loader, EmptyOrMissingFolderAddsNothingAndSaysNothing) {
  TPlayerFolder Folder;
  // A folder without files and a path that does not exist must give the same result: no row, no
  // exception and no hook called.
  for (const auto& Path : {Folder.Path(), Folder.Path() / "missing"}) {
    std::vector<TDLLInfo> Table;
    TLoaderRecord Record;
    LoadDllsFrom(Table, Path, Record.Hooks());
    EXPECT_TRUE(Table.empty()) << Path;
    EXPECT_TRUE(Record.Events.empty()) << Path;
  }
}

// What one test library should yield. Outdated and Bound are independent: "tp_no_version" raises
// the message and still gets its row. The last three flags say which optional entry points are
// non-null, and go unread when Bound is false.
struct TExportCase {
  const char* Player;
  bool Outdated;
  bool Bound;
  bool Place, Initialize, Finalize;
};

TEST(Loader, BindsTheEntryPointsEachLibraryExports) {
  const TExportCase Cases[] = {
      {"tp_full", false, true, true, true, true},
      {"tp_proceed_only", false, true, false, false, false},
      {"tp_no_place", false, true, false, true, true},
      {"tp_no_finalize", false, true, true, true, false},
      {"tp_place_only", false, false, false, false, false},
      {"tp_no_version", true, true, true, false, false},
      {"tp_version2", true, true, true, true, true},
  };
  for (const TExportCase& Case : Cases) {
    SCOPED_TRACE(Case.Player);
    TPlayerFolder Folder;
    const std::string Name = std::string(Case.Player) + ".dll";
    Folder.Add(TestPlayer(Case.Player), Name);
    std::vector<TDLLInfo> Table;
    TLoaderRecord Record;
    LoadDllsFrom(Table, Folder.Path(), Record.Hooks());
    // An outdated library causes two events in this order, the message and then the end; a current
    // one causes none.
    const std::vector<std::string> Outdated = {"message: " + OutdatedMessage(Name), "end"};
    EXPECT_EQ(Record.Events, Case.Outdated ? Outdated : std::vector<std::string>{});
    // Stops the test on a wrong count, since Table[0] is read next.
    ASSERT_EQ(Table.size(), Case.Bound ? 1u : 0u);
    if (!Case.Bound) continue;
    const TDLLInfo& Row = Table[0];
    EXPECT_EQ(LoadedPath(Row), Name);
    // Comparing addresses shows that the row's Proceed is bound to the export called "Proceed2",
    // which a check for non-null would not tell.
    EXPECT_EQ(reinterpret_cast<void*>(Row.Proceed), Export(Row, "Proceed2"));
    EXPECT_EQ(Row.Place != nullptr, Case.Place);
    EXPECT_EQ(Row.Initialize != nullptr, Case.Initialize);
    EXPECT_EQ(Row.Finalize != nullptr, Case.Finalize);
    if (Case.Place) {
      EXPECT_EQ(reinterpret_cast<void*>(Row.Place), Export(Row, "PlaceUnits"));
    }
  }
}

TEST(Loader, OutdatedMessageNamesTheFileOnTwoLines) {
  // The two lines are parted by a carriage return and a line feed, and the file name stands at the
  // end of the first.
  EXPECT_EQ(OutdatedMessage("2-old.dll"), "Кажется оно устарело: 2-old.dll\r\nЯ выхожу.");
}

TEST(Loader, ReadsThePlayersOwnReleaseNumberNotTheHosts) {
  // The host exports "GetReleaseVersion" answering 1; a player answering 2 must still be caught.
  ASSERT_EQ(GetReleaseVersion(), ReleaseVersion);
  TPlayerFolder Folder;
  Folder.Add(TestPlayer("tp_version2"), "old.dll");
  std::vector<TDLLInfo> Table;
  LoadDllsFrom(Table, Folder.Path(), {});
  ASSERT_EQ(Table.size(), 1u);
  // The plain name GetReleaseVersion in this test is the host's function, so the player's has to
  // be fetched through its handle and called by pointer.
  const auto Version = reinterpret_cast<int32_t (*)()>(Export(Table[0], "GetReleaseVersion"));
  EXPECT_EQ(Version(), 2);
}

// The rejected library comes second, so the test also shows that dropping it leaves the row of
// "a.dll" with its entry points intact.
TEST(Loader, LibraryWithoutProceedFoundAfterAUsableOneAddsNoRow) {
  TPlayerFolder Folder;
  Folder.Add(TestPlayer("tp_full"), "a.dll");
  Folder.Add(TestPlayer("tp_place_only"), "b.dll");
  std::vector<TDLLInfo> Table;
  LoadDllsFrom(Table, Folder.Path(), {});
  ASSERT_EQ(Table.size(), 1u);
  EXPECT_EQ(LoadedPath(Table[0]), "a.dll");
  EXPECT_NE(Table[0].Place, nullptr);
  EXPECT_NE(Table[0].Finalize, nullptr);
}

TEST(Loader, TakesEveryMatchingEntryInByteOrderAndSkipsWhatDoesNotLoad) {
  // The files are added out of order on purpose. Byte order puts the dot before capitals and
  // capitals before small letters, hence ".hidden.dll", "B.dll", "a.dll". The ".so" file is a real
  // library passed over for its extension alone, and "short.dl" fails the same way.
  TPlayerFolder Folder;
  Folder.Add(TestPlayer("tp_full"), "b.dll");
  Folder.Add(TestPlayer("tp_full"), "a.dll");
  Folder.Add(TestPlayer("tp_full"), "B.dll");
  Folder.Add(TestPlayer("tp_full"), ".hidden.dll");
  Folder.Add(TestPlayer("tp_full"), "not-a-player.so");
  Folder.Add(TestPlayer("tp_full"), "upper.DLL");
  Folder.Add(TestPlayer("tp_full"), "mixed.Dll");
  Folder.Add(TestPlayer("tp_full"), "short.dl");
  // Two entries with the right extension that cannot be loaded: a text file and a directory. Both
  // are skipped without a message.
  std::ofstream(Folder.Path() / "x.dll") << "a text file is no library\n";
  std::filesystem::create_directory(Folder.Path() / "y.dll");
  std::vector<TDLLInfo> Table;
  TLoaderRecord Record;
  LoadDllsFrom(Table, Folder.Path(), Record.Hooks());
  std::vector<std::string> Names;
  for (const TDLLInfo& Row : Table)
    Names.push_back(LoadedPath(Row));
  // The extension in any letter case, as the players' first system searched for "*.dll".
  EXPECT_EQ(Names, (std::vector<std::string>{".hidden.dll", "B.dll", "a.dll", "b.dll", "mixed.Dll",
                                             "upper.DLL"}));
  EXPECT_TRUE(Record.Events.empty());
}

TEST(Loader, AppendsToTheTableItIsGiven) {
  TPlayerFolder Folder;
  Folder.Add(TestPlayer("tp_proceed_only"), "a.dll");
  // Starts with one blank row, whose null Proceed must still be there in front of the new one
  // afterwards.
  std::vector<TDLLInfo> Table(1);
  LoadDllsFrom(Table, Folder.Path(), {});
  ASSERT_EQ(Table.size(), 2u);
  EXPECT_EQ(Table[0].Proceed, nullptr);
  EXPECT_NE(Table[1].Proceed, nullptr);
}

TEST(Loader, ExplicitFilesKeepTheirOrderAndAreCheckedLikeTheFolder) {
  TPlayerFolder Folder;
  const auto Second = Folder.Add(TestPlayer("tp_full"), "z.dll");
  const auto First = Folder.Add(TestPlayer("tp_version2"), "m.dll");
  const auto Text = Folder.Path() / "text.dll";
  std::ofstream(Text) << "no library\n";
  std::vector<TDLLInfo> Table;
  TLoaderRecord Record;
  // The table follows the order of this list, not the order in which the files were made. The text
  // file is passed over silently, while the outdated "m.dll" gets its message and its row.
  LoadDllFiles(Table, {First, Text, Second}, Record.Hooks());
  ASSERT_EQ(Table.size(), 2u);
  EXPECT_EQ(LoadedPath(Table[0]), "m.dll");
  EXPECT_EQ(LoadedPath(Table[1]), "z.dll");
  EXPECT_EQ(Record.Events,
            (std::vector<std::string>{"message: " + OutdatedMessage("m.dll"), "end"}));
}

}  // namespace
