/*
 * Reads and edits INI-style profile files held as raw bytes. A read scans the file once with
 * ForEachLine and stops at the first matching key of the first matching section. Writes and
 * deletes load every line into ProfileText, edit that line vector in place, then Save the whole
 * vector through a temporary copy renamed over the path. Name matching, the search for '=' and ']'
 * and value cutting all step by CharLength, so the second byte of a GBK double-byte character is
 * never taken for an ASCII character.
 */
#include "platform/profile_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

namespace platform {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A GBK lead byte; the byte after it is part of the same character and may fall in the ASCII
// range ('@' to '~', '[' and ']' included).
bool IsLeadByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

std::size_t CharLength(std::string_view s, std::size_t i)
{
    // A lead byte that is the last byte counts as one byte, so callers never index past the end:
    // for "ab\x81" at i = 2 this gives 1.
    return IsLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool NamesMatch(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t len = CharLength(a, i);
        // Both bytes of a double-byte character must be equal exactly; case folding applies only
        // to single bytes, so a trail byte 'A' never matches 'a'.
        if (len == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
        i += len;
    }
    return true;
}

// The position of the single-byte character c in s, skipping double-byte characters.
std::size_t FindChar(std::string_view s, char c)
{
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i))
        if (s[i] == c)
            return i;
    return std::string_view::npos;
}

// The name of a section header line ("[name]", blanks allowed around both); none for others.
std::optional<std::string_view> HeaderName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = FindChar(line, ']');
    // Without a ']', close is npos and substr takes the rest, so "[name" is also a header named
    // "name"; text after ']' is ignored.
    return Trim(line.substr(0, close));
}

struct KeyLine
{
    std::string_view name;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line)
{
    // Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c"; lines with no '='
    // (blank lines, comments) are never keys.
    const std::size_t eq = FindChar(line, '=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

struct Section
{
    std::size_t header; // index of the header line
    std::size_t end;    // index of the next header, or the line count
};

// The file's bytes; nullopt when it exists but cannot be read as a file.
std::optional<QByteArray> LoadBytes(const QString &path)
{
    const QFileInfo info(path);
    // Returns empty bytes rather than nullopt, so a write creates the file and a read finds
    // nothing.
    if (!info.exists()) // a dangling link too
        return QByteArray();
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Calls f with each line of bytes, without its CR LF or LF; stops when f returns false.
template<class F> void ForEachLine(const QByteArray &bytes, F f)
{
    const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
    std::size_t start = 0;
    // A final '\n' yields no trailing empty line, since start then equals the size; an empty file
    // yields no lines.
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!f(line))
            return;
        start = end + 1;
    }
}

class ProfileText
{
public:
    // False when the file exists but cannot be read as a file.
    bool Load(const QString &path)
    {
        // Cleared first, so a failed load leaves no lines from an earlier one.
        lines_.clear();
        const auto bytes = LoadBytes(path);
        if (!bytes)
            return false;
        ForEachLine(*bytes, [this](std::string_view line) {
            lines_.emplace_back(line);
            return true;
        });
        return true;
    }

    bool Save(const QString &path) const
    {
        // Every line, the last one too, gets CR LF, so a file with LF endings comes back with CR
        // LF.
        std::string bytes;
        for (const std::string &line : lines_) {
            bytes += line;
            bytes += "\r\n";
        }
        const QFileInfo info(path);
        // The copy is made in the path's own folder, so the rename below does not cross file
        // systems.
        QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".XXXXXX"));
        if (!copy.open())
            return false;
        // On any failure the copy's destructor removes the temporary file, and the original stays
        // untouched.
        if (copy.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !copy.flush())
            return false;
        // Permissions come only from a regular file that is not a link; otherwise the copy keeps
        // the mode QTemporaryFile gave it.
        if (info.isFile() && !info.isSymLink())
            copy.setPermissions(info.permissions());
        copy.close();
        // rename() replaces whatever stands at the path, a symbolic link included, without
        // following it.
        if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                        QFile::encodeName(path).constData()) != 0)
            return false;
        // The copy now lives at path, so auto-removal is turned off to keep the destructor from
        // trying to remove it.
        copy.setAutoRemove(false);
        return true;
    }

    std::optional<Section> FindSection(std::string_view name, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < lines_.size(); ++i) {
            const auto header = HeaderName(lines_[i]);
            if (header && NamesMatch(*header, name))
                return Section{i, NextHeader(i + 1)};
        }
        return std::nullopt;
    }

    // The index of the first line of key in the section.
    std::optional<std::size_t> FindKey(const Section &s, std::string_view key) const
    {
        // The search ends at the next header of any name, so a key in a later section of the same
        // name is not found, matching what reads see.
        for (std::size_t i = s.header + 1; i < s.end; ++i) {
            const auto k = ParseKeyLine(lines_[i]);
            if (k && NamesMatch(k->name, key))
                return i;
        }
        return std::nullopt;
    }

    void Set(std::string_view section, std::string_view key, std::string_view value)
    {
        const auto s = FindSection(section);
        if (!s) {
            // A blank line separates a new section from a non-blank last line.
            if (!lines_.empty() && !Trim(lines_.back()).empty())
                lines_.emplace_back();
            lines_.push_back("[" + std::string(section) + "]");
            lines_.push_back(std::string(key) + "=" + std::string(value));
            return;
        }
        if (const auto line = FindKey(*s, key)) {
            // The line keeps its name as spelled in the file, case included, but blanks around '='
            // are dropped; later duplicates of the key are left as they are.
            lines_[*line] =
                std::string(ParseKeyLine(lines_[*line])->name) + "=" + std::string(value);
            return;
        }
        // After the section's last non-blank line, so blank lines between sections stay there.
        std::size_t at = s->end;
        // For a header at 0, "a=1" at 1, a blank at 2 and the next header at 3, end is 3 and at
        // steps back to 2, so the blank line stays before the next header.
        while (at > s->header + 1 && Trim(lines_[at - 1]).empty())
            --at;
        lines_.insert(lines_.begin() + std::ptrdiff_t(at),
                      std::string(key) + "=" + std::string(value));
    }

    bool RemoveKey(std::string_view section, std::string_view key)
    {
        const auto s = FindSection(section);
        if (!s)
            return false;
        bool removed = false;
        // Walks backwards from end - 1 so each erase shifts only lines already visited; every line
        // of the key goes, but only in the first matching section.
        for (std::size_t i = s->end; i-- > s->header + 1;) {
            const auto k = ParseKeyLine(lines_[i]);
            if (k && NamesMatch(k->name, key)) {
                lines_.erase(lines_.begin() + std::ptrdiff_t(i));
                removed = true;
            }
        }
        return removed;
    }

    bool RemoveSections(std::string_view section)
    {
        bool removed = false;
        // After the erase, the lines that followed have moved down to s->header, so the search
        // resumes there and finds the next section of that name.
        for (auto s = FindSection(section); s; s = FindSection(section, s->header)) {
            lines_.erase(lines_.begin() + std::ptrdiff_t(s->header),
                         lines_.begin() + std::ptrdiff_t(s->end));
            removed = true;
        }
        return removed;
    }

private:
    std::size_t NextHeader(std::size_t from) const
    {
        while (from < lines_.size() && !HeaderName(lines_[from]))
            ++from;
        return from;
    }

    std::vector<std::string> lines_;
};

// CR, LF and NUL would end the line or the text early: each becomes a blank.
std::string Clean(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

std::string CleanName(std::string_view s)
{
    return std::string(Trim(Clean(s)));
}

std::string_view StripQuotes(std::string_view v)
{
    // Only one pair is removed, and both ends must be the same quote; a lone '"' is kept as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string_view CutToLimit(std::string_view v)
{
    std::size_t keep = 0;
    while (keep < v.size()) {
        const std::size_t len = CharLength(v, keep);
        // With the limit at 1023, a lead byte at index 1022 followed by its trail byte gives 1022
        // + 2 > 1023, so the value is cut to 1022 bytes.
        if (keep + len > kProfileValueMax)
            break;
        keep += len;
    }
    return v.substr(0, keep);
}

} // namespace

std::string ReadProfileString(const QString &path, std::string_view section, std::string_view key)
{
    // One pass over the bytes, as reads are many and the file is read anew for each.
    const auto bytes = LoadBytes(path);
    if (!bytes)
        return {};
    const std::string sectionName = CleanName(section);
    const std::string keyName = CleanName(key);
    // Before the first matching section, Inside it, or After it; only that first section is
    // searched.
    enum { Before, Inside, After } where = Before;
    std::string value;
    ForEachLine(*bytes, [&](std::string_view line) {
        if (const auto header = HeaderName(line)) {
            if (where == Inside)
                where = After;
            else if (where == Before && NamesMatch(*header, sectionName))
                where = Inside;
            // Returning false stops the scan at the header that ends the first matching section.
            return where != After;
        }
        if (where != Inside)
            return true;
        const auto k = ParseKeyLine(line);
        if (!k || !NamesMatch(k->name, keyName))
            return true;
        value = CutToLimit(StripQuotes(k->value));
        return false;
    });
    return value;
}

bool WriteProfileString(const QString &path, std::string_view section, std::string_view key,
                        std::string_view value)
{
    return WriteProfileStrings(path, section, {{std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const QString &path, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>> &keysAndValues)
{
    ProfileText text;
    if (!text.Load(path))
        return false;
    const std::string name = CleanName(section);
    // Pairs are applied in order, so a key given twice ends with its last value, and the file is
    // saved once.
    for (const auto &[key, value] : keysAndValues)
        text.Set(name, CleanName(key), Clean(value));
    return text.Save(path);
}

bool DeleteProfileKey(const QString &path, std::string_view section, std::string_view key)
{
    ProfileText text;
    if (!text.Load(path))
        return false;
    // When nothing was removed, true is returned without a rewrite, so a missing file is not
    // created.
    if (!text.RemoveKey(CleanName(section), CleanName(key)))
        return true;
    return text.Save(path);
}

bool DeleteProfileSection(const QString &path, std::string_view section)
{
    ProfileText text;
    if (!text.Load(path))
        return false;
    // As with keys, a file without the section is not rewritten, or created when missing.
    if (!text.RemoveSections(CleanName(section)))
        return true;
    return text.Save(path);
}

} // namespace platform
