// The data directory's files and their modes. The database holds password hashes and every
// user's notes, so what this server creates is readable by its own user only, whatever the
// umask of the shell that started it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace crewdesk {

/// A data directory or database that cannot be used as asked, with the path and the reason
/// in the message.
class DataDirError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Creates `dir` with mode 0700 when it is missing (its missing parents as usual) and answers
/// true; an existing directory keeps its mode and answers false. Throws DataDirError.
bool create_private_directory(const std::filesystem::path& dir);

/// Creates the empty file `file` with mode 0600 when it is missing and answers true; an
/// existing file keeps its mode and answers false. SQLite gives the -wal and -shm files of a
/// database the mode of the database file. Throws DataDirError.
bool create_private_file(const std::filesystem::path& file);

/// How narrowing an existing file's mode went.
enum class Narrowing {
  kept,      ///< missing, or already readable by its owner only
  narrowed,  ///< was readable by group or others; now 0600
  refused,   ///< was readable by group or others, and its mode could not be changed
};

/// Sets an existing `file` that group or others may read or write to mode 0600 (a symbolic
/// link is not followed). `error` gets the reason when it is refused.
Narrowing narrow_private_file(const std::filesystem::path& file, std::string* error = nullptr);

/// Throws DataDirError naming `dir` and the reason when no file can be created in it
/// (permissions, a read-only file system); tries it by creating and removing a file.
void check_directory_writable(const std::filesystem::path& dir);

/// Throws DataDirError naming `file` and the reason when it exists and cannot be opened for
/// writing.
void check_file_writable(const std::filesystem::path& file);

}  // namespace crewdesk
