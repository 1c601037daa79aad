#pragma once
// A full disk for tests: a child process that sees a tiny file system (a 64 KiB tmpfs in
// a mount namespace of its own, in a user namespace when not privileged) at a folder, runs
// a check there and reports back. Nothing outside the child sees that file system.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// Runs `check` in the child with `mountPoint` (an existing empty folder) on the tiny file
// system. `check` returns "" when all is well, else what went wrong. Returns that text,
// or nullopt when this machine cannot make the file system (no namespaces allowed).
std::optional<std::string> onFullDisk(const std::filesystem::path& mountPoint,
                                      const std::function<std::string()>& check);

// The names in `dir`, sorted, joined with spaces.
std::string listing(const std::filesystem::path& dir);

}  // namespace testing_support
