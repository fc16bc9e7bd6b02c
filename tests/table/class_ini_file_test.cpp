/*
 * Tests classIniFile against a file in a fresh temporary directory per case. The path is kept as
 * set, and a write is read at once by any other instance on the same file. Values read back as the
 * profile functions and a leading trim give them: blanks, quotes, GBK conversion, line breaks and
 * a 1023-byte limit. The cases also check the exact bytes on disk, that a value cannot add lines,
 * and that keys and whole sections can be deleted.
 */
#include "platform/gbk_text.h"
#include "table/text/class_ini_file.h"

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QLatin1Char>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class IniFile : public ::testing::Test
{
protected:
    // A failed temporary directory stops the case here, before the instance is pointed at a file
    // inside it.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ini_.setINIFileName(dir_.filePath(QStringLiteral("t.ini")));
    }

    // Reads the raw bytes of the instance's file, with no decoding; gives an empty array when the
    // file cannot be opened, as before the first write.
    QByteArray Bytes() const
    {
        QFile f(ini_.INIFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    classIniFile ini_;
};

// A path in a folder that does not exist is stored unchanged, and reading a key from it yields an
// empty string rather than an error.
TEST_F(IniFile, KeepsThePathAsGiven)
{
    classIniFile ini;
    EXPECT_EQ(ini.INIFileName(), QString());
    ini.setINIFileName(QStringLiteral("no/such folder/x.ini"));
    EXPECT_EQ(ini.INIFileName(), QStringLiteral("no/such folder/x.ini"));
    EXPECT_EQ(ini.GetIniKey(QStringLiteral("s"), QStringLiteral("k")), QString());
}

// The second write replaces the first, and a second instance on the same path reads the result, so
// no value is held per instance; a missing section reads empty, and a write through the second
// instance is read back through the first.
TEST_F(IniFile, AWriteIsReadAtOnceByAnyAccessor)
{
    ini_.WriteIniKey(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("one"));
    ini_.WriteIniKey(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("two"));
    classIniFile other;
    other.setINIFileName(ini_.INIFileName());
    EXPECT_EQ(other.GetIniKey(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("two"));
    EXPECT_EQ(other.GetIniKey(QStringLiteral("missing"), QStringLiteral("k")), QString());
    other.WriteIniKey(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("three"));
    EXPECT_EQ(ini_.GetIniKey(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("three"));
}

// One round trip: what names the case in test output, written is stored under s/k, and read is
// what GetIniKey must then return.
struct ValueCase
{
    const char *what;
    QString written;
    QString read;
};

// Lets gtest name a failing parameter by its label instead of dumping the struct's bytes.
void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.what;
}

class IniValue : public IniFile, public ::testing::WithParamInterface<ValueCase>
{};

TEST_P(IniValue, ReadsBackAsTheProfileFunctionsAndTheTrimGiveIt)
{
    ini_.WriteIniKey(QStringLiteral("s"), QStringLiteral("k"), GetParam().written);
    EXPECT_EQ(ini_.GetIniKey(QStringLiteral("s"), QStringLiteral("k")), GetParam().read);
}

// Worked numbers: 1030 x's come back as 1023; 600 copies of U+4E2D take 1200 bytes in GBK, and
// 1023 bytes hold 511 whole characters (1022 bytes), so the half character is dropped; in
// "a\r\nb", NUL, "c" each of CR, LF and NUL becomes one blank, giving "a  b c".
INSTANTIATE_TEST_SUITE_P(
    Values, IniValue,
    ::testing::Values(
        ValueCase{"plain", QStringLiteral("value"), QStringLiteral("value")},
        ValueCase{"one blank reads empty", QStringLiteral(" "), QString()},
        ValueCase{"blanks in front go", QStringLiteral("   a b"), QStringLiteral("a b")},
        // The quotes keep the blanks through the profile function; the trim of the buffer
        // takes those in front only.
        ValueCase{"blanks behind stay when returned", QStringLiteral("\"  a  \""),
                  QStringLiteral("a  ")},
        ValueCase{"quoted blanks only", QStringLiteral("\"   \""), QString()},
        ValueCase{"Chinese", QStringLiteral("总分：- 120金币"), QStringLiteral("总分：- 120金币")},
        ValueCase{"no GBK code becomes ?", QStringLiteral("a😀b"), QStringLiteral("a?b")},
        ValueCase{"CR LF NUL become blanks",
                  QStringLiteral("a\r\nb") + QChar(0) + QStringLiteral("c"),
                  QStringLiteral("a  b c")},
        ValueCase{"1023 bytes fill the buffer", QString(1023, QLatin1Char('x')),
                  QString(1023, QLatin1Char('x'))},
        ValueCase{"longer values are cut", QString(1030, QLatin1Char('x')),
                  QString(1023, QLatin1Char('x'))},
        ValueCase{"cut between characters", QString(600, QChar(0x4E2D)),
                  QString(511, QChar(0x4E2D))}));

// The file must hold exactly the section line, then key=value with the value in GBK, each ended by
// CR LF and nothing more.
TEST_F(IniFile, TheFileHoldsGbkWithCrLf)
{
    ini_.WriteIniKey(QStringLiteral("juNum:1"), QStringLiteral("name( 0 )"),
                     QStringLiteral("小明"));
    EXPECT_EQ(Bytes(), QByteArray("[juNum:1]\r\nname( 0 )=") +
                           QByteArray::fromStdString(platform::ToGbk(QStringLiteral("小明"))) +
                           QByteArray("\r\n"));
}

// The value carries CR LF and a section header; since line breaks become blanks it stays on one
// line, so no juNum:2 section appears and the file keeps just its two CR LF.
TEST_F(IniFile, ANicknameCannotAddKeysOrSections)
{
    ini_.WriteIniKey(QStringLiteral("juNum:1"), QStringLiteral("name( 0 )"),
                     QStringLiteral("x\r\n[juNum:2]\r\ncount( 0 )=99999"));
    EXPECT_EQ(ini_.GetIniKey(QStringLiteral("juNum:2"), QStringLiteral("count( 0 )")), QString());
    EXPECT_EQ(Bytes().count("\r\n"), 2);
}

// Both sections get keys a, b and c; deleting b from s must spare c, and deleting section t must
// spare section s.
TEST_F(IniFile, DeletesAKeyOrAWholeSection)
{
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        ini_.WriteIniKey(QStringLiteral("s"), key, QStringLiteral("1"));
        ini_.WriteIniKey(QStringLiteral("t"), key, QStringLiteral("2"));
    }
    EXPECT_EQ(ini_.DelIniKey(QStringLiteral("s"), QStringLiteral("b")), QString());
    EXPECT_EQ(ini_.GetIniKey(QStringLiteral("s"), QStringLiteral("b")), QString());
    EXPECT_EQ(ini_.GetIniKey(QStringLiteral("s"), QStringLiteral("c")), QStringLiteral("1"));
    EXPECT_EQ(ini_.DelIniSec(QStringLiteral("t")), QString());
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        EXPECT_EQ(ini_.GetIniKey(QStringLiteral("t"), key), QString());
    EXPECT_EQ(ini_.GetIniKey(QStringLiteral("s"), QStringLiteral("a")), QStringLiteral("1"));
}

} // namespace
