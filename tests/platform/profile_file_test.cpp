/*
 * Tests the profile-file functions against real files in a temporary folder. Parameterized cases
 * for reads, writes and deletes each put a byte string on disk and call one function. They then
 * compare the value read, or the exact bytes of the file afterwards. Fixed tests cover missing
 * files and folders, symbolic links, failed writes, permissions, batch writes and hand edits
 * between calls. Put and Contents move raw bytes, so the GBK, CR/LF and NUL cases are checked byte
 * for byte.
 */
#include "platform/profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// Each test gets its own temporary folder, removed with the fixture. Files default to t.ini in it.
class ProfileFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString &name = QStringLiteral("t.ini")) const
    {
        return dir_.filePath(name);
    }

    // Opened without the Text flag, so the bytes land on disk with no line-end translation.
    void Put(const std::string &bytes, const QString &name = QStringLiteral("t.ini")) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    // Returns nullopt when the file cannot be opened, which keeps "no file" apart from an empty
    // file.
    std::optional<std::string> Contents(const QString &name = QStringLiteral("t.ini")) const
    {
        QFile f(Path(name));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll().toStdString();
    }

    QTemporaryDir dir_;
};

struct ReadCase
{
    const char *what;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
};

// Makes gtest name each parameter by its what text instead of dumping its bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProfileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase>
{};

TEST_P(ProfileRead, GivesTheValueReadsUse)
{
    const ReadCase &c = GetParam();
    Put(c.file);
    EXPECT_EQ(platform::ReadProfileString(Path(), c.section, c.key), c.expected);
}

// 1100 bytes, past the 1023-byte cut.
const std::string k1100(1100, 'x');
// 1022 single bytes and a double-byte character: the character would end past byte 1023.
const std::string k1022AndWide = std::string(1022, 'y') + "\xD6\xD0";

// Reads rules, in the file's bytes: section and key names match without regard to ASCII case, with
// spaces and tabs trimmed on both sides. The first matching section and key win. One matching pair
// of quotes around a value is removed. A value stops at 1023 bytes, or earlier when a double-byte
// character would cross that point. Anything missing reads as the empty string.
INSTANTIATE_TEST_SUITE_P(
    HandWrittenFiles, ProfileRead,
    ::testing::Values(
        ReadCase{"plain CRLF", "[a]\r\nk=v\r\n", "a", "k", "v"},
        ReadCase{"names ignore case", "[Sec]\nKey=v\n", "sEC", "kEY", "v"},
        ReadCase{"odd spacing", "  [  sec  ]  \n  key   =   some value  \n", "sec", "key",
                 "some value"},
        ReadCase{"tabs are blanks", "\t[sec]\t\n\tkey\t=\tv\t\n", "sec", "key", "v"},
        ReadCase{"the caller's names are trimmed", "[sec]\nkey=v\n", " sec ", "\tkey ", "v"},
        ReadCase{"the first section wins", "[s]\nk=1\n[s]\nk=2\nj=3\n", "s", "k", "1"},
        ReadCase{"a key only in a later duplicate section", "[s]\nk=1\n[S]\nj=3\n", "s", "j", ""},
        ReadCase{"the first key wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        ReadCase{"no final line end", "[s]\nk=last", "s", "k", "last"},
        ReadCase{"LF-only and CRLF lines mixed", "[a]\nx=1\r\n[b]\r\nk=2\n", "b", "k", "2"},
        ReadCase{"blank lines", "\n\n[s]\n\n\nk=v\n\n", "s", "k", "v"},
        ReadCase{"double quotes", "[s]\nk=\"quoted \"\n", "s", "k", "quoted "},
        ReadCase{"single quotes", "[s]\nk=' x'\n", "s", "k", " x"},
        ReadCase{"one pair only", "[s]\nk=\"\"a\"\"\n", "s", "k", "\"a\""},
        ReadCase{"quotes that do not match", "[s]\nk=\"a'\n", "s", "k", "\"a'"},
        ReadCase{"a lone quote", "[s]\nk=\"\n", "s", "k", "\""},
        ReadCase{"an equals sign in the value", "[s]\nk=a=b\n", "s", "k", "a=b"},
        ReadCase{"an empty value", "[s]\nk=\n", "s", "k", ""},
        ReadCase{"a key of another section", "[a]\nk=1\n[b]\n", "b", "k", ""},
        ReadCase{"a missing section", "[a]\nk=1\n", "c", "k", ""},
        ReadCase{"a line without '=' is no key", "[s]\nk\nk=v\n", "s", "k", "v"},
        ReadCase{"lines before any section", "k=v\n[s]\n", "s", "k", ""},
        ReadCase{"an empty file", "", "s", "k", ""},
        ReadCase{"GBK names match exactly", "[\xD6\xD0]\n\xCE\xC4=v\n", "\xD6\xD0", "\xCE\xC4",
                 "v"},
        // 0x81 0x41 and 0x81 0x61 are two different characters, not two cases of one.
        ReadCase{"a trail byte is no letter", "[\x81\x41]\nk=v\n", "\x81\x61", "k", ""},
        // 0x81 0x5D holds the byte of ']' as its second half.
        ReadCase{"a trail byte is no bracket", "[\x81\x5D]\nk=v\n", "\x81\x5D", "k", "v"},
        ReadCase{"a GBK value", "[s]\nk=\xC4\xE3\xBA\xC3\n", "s", "k", "\xC4\xE3\xBA\xC3"},
        ReadCase{"cut at 1023 bytes", "[s]\nk=" + k1100 + "\n", "s", "k", k1100.substr(0, 1023)},
        ReadCase{"never inside a character", "[s]\nk=" + k1022AndWide + "\n", "s", "k",
                 std::string(1022, 'y')}));

// A missing file, a missing folder and a folder named like the file all read as empty rather than
// failing.
TEST_F(ProfileFile, MissingFileOrFolderReadsEmpty)
{
    EXPECT_EQ(platform::ReadProfileString(Path(), "s", "k"), "");
    EXPECT_EQ(platform::ReadProfileString(Path(QStringLiteral("no/such/t.ini")), "s", "k"), "");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    EXPECT_EQ(platform::ReadProfileString(Path(QStringLiteral("folder.ini")), "s", "k"), "");
}

struct WriteCase
{
    const char *what;
    std::optional<std::string> before; // nullopt: no file
    std::string section;
    std::string key;
    std::string value;
    // The exact bytes the file must hold after the write.
    std::string after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProfileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase>
{};

// The write must report success before the whole file is compared.
TEST_P(ProfileWrite, RewritesTheFileWithCrLf)
{
    const WriteCase &c = GetParam();
    if (c.before)
        Put(*c.before);
    ASSERT_TRUE(platform::WriteProfileString(Path(), c.section, c.key, c.value));
    EXPECT_EQ(Contents(), c.after);
}

// Writes rules: every line comes back ending in CRLF, the last one included. A key spelled
// differently keeps the file's spelling and loses the blanks around it. A new key goes after the
// section's last key line, before its blank lines. A new section follows one blank line. Each CR,
// LF or NUL in a name or value becomes one blank, so "a\r\n[x]" is written as "a  [x]". The s
// suffix keeps the NUL inside the value string.
INSTANTIATE_TEST_SUITE_P(
    Writes, ProfileWrite,
    ::testing::Values(WriteCase{"creates the file", std::nullopt, "s", "k", "v", "[s]\r\nk=v\r\n"},
                      WriteCase{"replaces a value, LF lines become CRLF", "[s]\nk=1\n[t]\nx=2", "s",
                                "k", "9", "[s]\r\nk=9\r\n[t]\r\nx=2\r\n"},
                      WriteCase{"keeps the file's name of the key", "[S]\n  Key = old \n", "s",
                                "KEY", "new", "[S]\r\nKey=new\r\n"},
                      WriteCase{"a new key goes before the blank lines", "[s]\nk=1\n\n[t]\nx=2\n",
                                "s", "j", "3", "[s]\r\nk=1\r\nj=3\r\n\r\n[t]\r\nx=2\r\n"},
                      WriteCase{"a new section is appended after a blank line", "[s]\nk=1", "t",
                                "a", "b", "[s]\r\nk=1\r\n\r\n[t]\r\na=b\r\n"},
                      WriteCase{"into the first of duplicate sections", "[s]\nk=1\n[s]\nk=2\n", "s",
                                "j", "3", "[s]\r\nk=1\r\nj=3\r\n[s]\r\nk=2\r\n"},
                      WriteCase{"other lines keep their text",
                                "; note\r\n  [ s ]\r\nk=1\r\nstray\r\n", "s", "k", "2",
                                "; note\r\n  [ s ]\r\nk=2\r\nstray\r\n"},
                      WriteCase{"CR, LF and NUL in a value become blanks", "[s]\n", "s", "k",
                                "a\r\n[x]\ny=1\0z"s, "[s]\r\nk=a  [x] y=1 z\r\n"},
                      WriteCase{"CR and LF in names become blanks", std::nullopt, "s\r\n[t]",
                                "k\nj", "v", "[s  [t]]\r\nk j=v\r\n"}));

// CR and LF become blanks, so the injected text stays inside the value of name and never becomes a
// line of its own.
TEST_F(ProfileFile, AnInjectedLineCannotMakeAKey)
{
    ASSERT_TRUE(platform::WriteProfileString(Path(), "s", "name", "x\r\n[s]\r\nadmin=1"));
    EXPECT_EQ(platform::ReadProfileString(Path(), "s", "admin"), "");
    EXPECT_EQ(platform::ReadProfileString(Path(), "s", "name"), "x  [s]  admin=1");
}

// The writes include K, which differs from k only in case and so replaces its line, and a quoted
// value.
TEST_F(ProfileFile, BatchWriteEqualsSingleWrites)
{
    const std::string before = "[a]\nk=1\n\n[b]\nx=2\n";
    const std::vector<std::pair<std::string, std::string>> writes = {
        {"k", "9"}, {"new", "3"}, {"K", "10"}, {"n2", "\"q\""}};
    Put(before, QStringLiteral("one.ini"));
    Put(before, QStringLiteral("batch.ini"));
    for (const auto &[k, v] : writes)
        ASSERT_TRUE(platform::WriteProfileString(Path(QStringLiteral("one.ini")), "a", k, v));
    ASSERT_TRUE(platform::WriteProfileStrings(Path(QStringLiteral("batch.ini")), "a", writes));
    EXPECT_EQ(Contents(QStringLiteral("batch.ini")), Contents(QStringLiteral("one.ini")));
    // k holds 10 because K overwrote it. The quoted value is stored with its quotes, and the new
    // keys sit before the blank line.
    EXPECT_EQ(Contents(QStringLiteral("batch.ini")),
              "[a]\r\nk=10\r\nnew=3\r\nn2=\"q\"\r\n\r\n[b]\r\nx=2\r\n");
}

struct DeleteCase
{
    const char *what;
    std::string before;
    std::string section;
    std::optional<std::string> key; // nullopt: the whole section
    std::string after;
};

void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProfileDelete : public ProfileFile, public ::testing::WithParamInterface<DeleteCase>
{};

// With a key given, a read afterwards must find nothing. That shows every line of the key that a
// read could reach is gone.
TEST_P(ProfileDelete, RemovesWhatReadsWouldFind)
{
    const DeleteCase &c = GetParam();
    Put(c.before);
    ASSERT_TRUE(c.key ? platform::DeleteProfileKey(Path(), c.section, *c.key)
                      : platform::DeleteProfileSection(Path(), c.section));
    EXPECT_EQ(Contents(), c.after);
    if (c.key) {
        EXPECT_EQ(platform::ReadProfileString(Path(), c.section, *c.key), "");
    }
}

// Deleting a key removes each of its lines, K=3 included, but only in the first matching section.
// Deleting a section removes every section of that name in any case. When nothing matches, the
// file stays byte for byte as it was, with LF lines and no final line end.
INSTANTIATE_TEST_SUITE_P(
    Deletes, ProfileDelete,
    ::testing::Values(DeleteCase{"a key, every line of it", "[s]\nk=1\nj=2\nK=3\n", "s", "k",
                                 "[s]\r\nj=2\r\n"},
                      DeleteCase{"a key of the first section only", "[s]\nk=1\n[s]\nk=2\n", "s",
                                 "k", "[s]\r\n[s]\r\nk=2\r\n"},
                      DeleteCase{"a missing key changes nothing", "[s]\nk=1", "s", "j", "[s]\nk=1"},
                      DeleteCase{"every section of the name", "[s]\nk=1\n[t]\nx=1\n[S]\nk=2\n", "s",
                                 std::nullopt, "[t]\r\nx=1\r\n"},
                      DeleteCase{"a missing section changes nothing", "[s]\nk=1", "t", std::nullopt,
                                 "[s]\nk=1"}));

// Both deletes report success, and no file appears.
TEST_F(ProfileFile, DeletingInAMissingFileCreatesNothing)
{
    EXPECT_TRUE(platform::DeleteProfileKey(Path(), "s", "k"));
    EXPECT_TRUE(platform::DeleteProfileSection(Path(), "s"));
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

// A hand edit between two calls is seen, so reads do not keep the file's earlier contents.
TEST_F(ProfileFile, EveryReadSeesTheFileAsItIsNow)
{
    ASSERT_TRUE(platform::WriteProfileString(Path(), "s", "k", "first"));
    EXPECT_EQ(platform::ReadProfileString(Path(), "s", "k"), "first");
    Put("[s]\nk=edited by hand\n");
    EXPECT_EQ(platform::ReadProfileString(Path(), "s", "k"), "edited by hand");
}

// The write replaces the link by a regular file and leaves the link's target unchanged.
TEST_F(ProfileFile, ASymbolicLinkIsReplacedNotWrittenThrough)
{
    Put("[s]\nk=target\n", QStringLiteral("target.ini"));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("target.ini")), Path()));
    EXPECT_EQ(platform::ReadProfileString(Path(), "s", "k"), "target");
    ASSERT_TRUE(platform::WriteProfileString(Path(), "s", "k", "mine"));
    EXPECT_EQ(Contents(QStringLiteral("target.ini")), "[s]\nk=target\n");
    EXPECT_FALSE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(Contents(), "[s]\r\nk=mine\r\n");
}

// Writing into a missing folder or onto a folder fails. Afterwards the temporary folder holds no
// files at all, hidden ones included.
TEST_F(ProfileFile, AFailedWriteLeavesNoFileBehind)
{
    EXPECT_FALSE(
        platform::WriteProfileString(Path(QStringLiteral("missing/t.ini")), "s", "k", "v"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    EXPECT_FALSE(platform::WriteProfileString(Path(QStringLiteral("folder.ini")), "s", "k", "v"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(ProfileFile, AReplacedFileKeepsItsPermissions)
{
    Put("[s]\nk=1\n");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Path(), mode));
    ASSERT_TRUE(platform::WriteProfileString(Path(), "s", "k", "2"));
    // Only the bits inside the notUser mask are compared. The mode set gives the owner read and
    // write and the group read.
    const auto notUser = QFileDevice::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(Path()) & notUser, mode & notUser);
}

} // namespace
