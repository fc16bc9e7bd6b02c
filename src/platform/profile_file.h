#pragma once
// INI ("profile") files on bytes, with the behaviour the Windows profile functions give the game:
// a file of "[section]" headers, each followed by "key=value" lines.
//
// - Section and key names match without regard to ASCII case (bytes of a GBK double-byte
//   character match exactly); the first matching section is the one used, and in it the first
//   matching key.
// - Blanks (spaces, tabs) around names and values are ignored, in the file and in the names
//   given; a value read loses one pair of matching quotes ("..." or '...') around it and is cut
//   to at most kProfileValueMax bytes, never inside a double-byte character.
// - A write creates a missing file, section or key; the file is then rewritten whole, every line
//   ended by CR LF. Lines other than the one written keep their text. A name or value written
//   never holds CR, LF or NUL: each becomes a blank, so a value cannot start a key or section.
// - The file is replaced by renaming a finished copy over it: a reader never sees half a file,
//   and a symbolic link at the path is replaced, never written through.
// - Nothing is cached: every call reads the file.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

constexpr std::size_t kProfileValueMax = 1023;

// The value of key in section, or an empty string when the file, the section or the key does
// not exist or the file cannot be read.
std::string ReadProfileString(const QString &path, std::string_view section, std::string_view key);

// Sets key in section to value. False when the file could not be read or written.
bool WriteProfileString(const QString &path, std::string_view section, std::string_view key,
                        std::string_view value);

// The same as WriteProfileString for each pair in order, with one rewrite of the file.
bool WriteProfileStrings(const QString &path, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>> &keysAndValues);

// Removes key from the section reads use (every line of that key there). A missing file is
// left missing.
bool DeleteProfileKey(const QString &path, std::string_view section, std::string_view key);

// Removes every section of that name with all its lines.
bool DeleteProfileSection(const QString &path, std::string_view section);

} // namespace platform
