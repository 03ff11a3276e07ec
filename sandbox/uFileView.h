// The player's view of the files, built in its own mount namespace: a new root on a small tmpfs
// with the system's libraries and programs, a few files of /etc and /dev, the files it is shown,
// its own /proc and a private /tmp. Everything but /tmp is read-only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A file or folder to show, opened before the process gave up its rights (O_PATH).
struct TShownFile {
  std::filesystem::path Path;  // absolute: where it appears in the view
  int Descriptor;
};

// Opens each of Paths (made absolute against the current folder); what cannot be opened is left
// out of the view.
std::vector<TShownFile> OpenShownFiles(const std::vector<std::filesystem::path>& Paths);

// What the view shows of the system, where it stands outside: the system's folders, the files of
// /etc it shows, its devices and /proc.
std::vector<std::filesystem::path> SystemFilesShown();

// The view is built in two steps, so that a process can build what is the same for every player
// before it knows its player. Both must run in a new mount namespace with the capabilities of its
// user namespace.
//
// The first puts together the new root with all but the files shown, where it covers nothing a
// player may be shown (/sys), without entering it. It must run in a new pid namespace, for
// /proc. User and Group own /tmp. Empty when done, else what failed.
std::string StageFileView(long TmpMiB, unsigned User, unsigned Group);
// The second, in the same mount namespace, shows Paths (opened where they lead before) and
// enters the view; the current folder stays where it was (an empty folder of the view unless it
// is shown), so that paths named from it lead where they lead outside; /tmp when there is no
// current folder. Empty when done, else what failed.
std::string FinishFileView(const std::vector<std::filesystem::path>& Paths);

// Or, so that letting go of the old root is paid before the player is known too: the process
// enters the staged view at once (after StageFileView, in the same mount namespace), and the
// files shown are later copied in. A copy is the only way in then, since a file cannot be bound
// into the view from a mount outside it. EnterStagedView leaves the root writable, and
// ShowCopies shows each of Copied (open for reading, at most LargestCopy bytes, at a path
// CopyCanShow) read-only at its path by a copy of its bytes and closes it, makes Here (the host's
// folder, where paths named from it lead) in the view and enters it (/tmp when it cannot), and
// makes the root read-only. Empty when done, else what failed.
std::string EnterStagedView();
std::string ShowCopies(const std::vector<TShownFile>& Copied, const std::filesystem::path& Here);
inline constexpr long long LargestCopy = 64LL << 20;
// Whether ShowCopies can show a file at Path, which is absolute and resolved: not where the view
// has a mount of its own (/proc, the files of /etc and the devices it shows; in its /tmp a copy
// is bound read-only, as a file shown there always was). A path in a system folder needs no
// copy: the view shows it already.
bool CopyCanShow(const std::filesystem::path& Path);
