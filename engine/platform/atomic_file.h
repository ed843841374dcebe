#pragma once
// Whole-file reads and crash-safe whole-file writes.
//
// Write goes through a temporary file of its own in the same folder ("<path>.tmp-<pid>-<n>", created
// exclusively, so nothing that happens to sit at a fixed name can block it and two writers never
// share one): write everything, fdatasync, rename over the target, fsync the folder. rename() is
// atomic, so a process killed at any instant leaves the old or the new file whole; the data sync
// before the rename extends that to a power cut (otherwise the rename can reach the disk before the
// data and leave an empty file), and the folder sync makes the new name itself durable. Measured on
// the build machine (ext4, 3 kB): no sync 0.21 ms, fdatasync 0.49 ms, plus folder sync 0.65 ms.
#include <string>
#include <string_view>

namespace engine::AtomicFile {
enum class ReadStatus { Ok, Missing, Failed };

// Replaces `path` with `bytes`. On failure the old file is untouched, the temp file removed, and the
// reason is in `error`. The one way everything the game remembers reaches the disk.
bool Write(const std::string& path, std::string_view bytes, std::string* error);

// Adds `bytes` to the end of `path` (created when missing) with the guarantee of Write: the file is
// copied to the temp file inside the kernel, the bytes added, synced and renamed over the target.
// The cost grows with the file (a copy of it per call), so callers batch what they add.
bool Append(const std::string& path, std::string_view bytes, std::string* error);

// Reads the whole file into `out`. Missing means the file does not exist (not an error).
ReadStatus Read(const std::string& path, std::string& out, std::string* error);

// Renames a bad file to "<path>.corrupt-YYYYMMDD-HHMMSS" (UTC; "-2", "-3", ... appended when that
// name is taken) so nothing is lost and the next start reads defaults. Returns the new path, or ""
// with the reason in `error`.
std::string MoveAside(const std::string& path, std::string* error);

// Like MoveAside, but the file also stays where it is (a second name for it, or a copy where the
// folder cannot hold one), so whatever is written over `path` next cannot cost the original.
std::string CopyAside(const std::string& path, std::string* error);

// Whether files can be created and replaced in `dir` (false for a read-only folder or disk).
bool FolderWritable(const std::string& dir);

// Removes the temporary files that writers killed mid-write left in `dir`. Only safe while no other
// process writes there (the data folder's lock).
void RemoveStaleTemps(const std::string& dir);
}  // namespace engine::AtomicFile
