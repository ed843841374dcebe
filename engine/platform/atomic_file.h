#pragma once
// Whole-file reads and crash-safe whole-file writes.
//
// Write goes through "<path>.tmp" in the same folder: write everything, fdatasync, rename over the
// target. rename() is atomic, so a process killed at any instant leaves the old or the new file
// whole; the data sync before the rename extends that to a power cut (otherwise the rename can
// reach the disk before the data and leave an empty file). The folder itself is not synced: after a
// power cut the old file may come back, but whole. Measured on the build machine (ext4, 3 kB):
// no sync 0.21 ms, fdatasync 0.49 ms, plus folder sync 0.65 ms per write.
// One process owns a data folder; two writers of the same target would share the temp file.
#include <string>
#include <string_view>

namespace engine::AtomicFile {
enum class ReadStatus { Ok, Missing, Failed };

// Replaces `path` with `bytes`. On failure the old file is untouched, the temp file removed, and the
// reason is in `error`.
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
}  // namespace engine::AtomicFile
