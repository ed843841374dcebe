#pragma once
// The folder where everything the game remembers lives: preferences, save records, the log.
#include <string>
#include <string_view>

namespace engine::DataFolder {
// The folder to use: `overrideDir` when given (--data-dir), else $XDG_DATA_HOME/snack-sprint when
// that variable holds an absolute path, else $HOME/.local/share/snack-sprint (the account's home
// from the password database when HOME is unset). Empty only when no home can be found at all.
std::string Resolve(const std::string& overrideDir);

// Creates `dir` with its parents and makes it the folder of Path() and File(). On failure returns
// false with the reason in `error` and keeps the previous folder. An existing folder that cannot be
// written is used all the same (see Writable).
bool Use(const std::string& dir, std::string* error);

// Whether the folder in use can be written. A read-only folder (or disk) still lets the game run on
// what it holds; nothing the game remembers reaches it.
bool Writable();

// Claims the folder in use for this process until it ends: two games on one folder would write
// over each other's saves. False with `error` when another process holds it. Once it is held, the
// temporary files that writers killed mid-write left behind are removed.
bool Lock(std::string* error);

// The folder in use (absolute), empty before the first successful Use.
const std::string& Path();

// Path of `name` inside the folder in use.
std::string File(std::string_view name);
}  // namespace engine::DataFolder
