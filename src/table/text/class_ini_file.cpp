/*
 * Wraps the profile functions for one INI path: sections, keys and values go out as GBK bytes and
 * values come back decoded from GBK. WriteIniKeys converts every pair first and hands them over
 * together, so the file is rewritten once. GetIniKey rebuilds the read buffer's blank padding
 * before trimming it. Each call uses the path last set by setINIFileName or SetIniPath.
 */
#include "table/text/class_ini_file.h"

#include "platform/gbk_text.h"
#include "platform/profile_file.h"

#include <QChar>
#include <QLatin1Char>

#include <algorithm>
#include <string>

namespace {

// The size of the buffer the value is read into, its terminating NUL included.
constexpr qsizetype kValueBuffer = qsizetype(platform::kProfileValueMax) + 1;

} // namespace

void classIniFile::WriteIniKey(const QString &strSection, const QString &strKey,
                               const QString &strValue)
{
    platform::WriteProfileString(m_path, platform::ToGbk(strSection), platform::ToGbk(strKey),
                                 platform::ToGbk(strValue));
}

void classIniFile::WriteIniKeys(const QString &strSection,
                                const std::vector<std::pair<QString, QString>> &keysAndValues)
{
    std::vector<std::pair<std::string, std::string>> bytes;
    bytes.reserve(keysAndValues.size());
    for (const auto &[key, value] : keysAndValues)
        bytes.emplace_back(platform::ToGbk(key), platform::ToGbk(value));
    platform::WriteProfileStrings(m_path, platform::ToGbk(strSection), bytes);
}

QString classIniFile::GetIniKey(const QString &strSection, const QString &strKey) const
{
    const QString value = platform::FromGbk(
        platform::ReadProfileString(m_path, platform::ToGbk(strSection), platform::ToGbk(strKey)));
    // The value stands in a buffer of blanks behind its NUL: trimming that buffer removes the
    // blanks in front of the value, and behind it only when the value is blanks alone.
    QString buffer = value + QChar(0);
    // A value of kValueBuffer characters or more gets no padding; the max keeps the count from
    // going negative.
    buffer += QString(std::max<qsizetype>(0, kValueBuffer - buffer.size()), QLatin1Char(' '));
    qsizetype first = 0;
    qsizetype last = buffer.size();
    while (first < last && buffer[first] == QLatin1Char(' '))
        ++first;
    while (last > first && buffer[last - 1] == QLatin1Char(' '))
        --last;
    // Example: value "ab " gives "ab ", NUL and blanks; the back trim stops at the NUL, so "ab "
    // keeps its trailing blank once the NUL is removed.
    return buffer.mid(first, last - first).remove(QChar(0));
}

QString classIniFile::DelIniKey(const QString &SectionName, const QString &KeyWord)
{
    platform::DeleteProfileKey(m_path, platform::ToGbk(SectionName), platform::ToGbk(KeyWord));
    return {};
}

QString classIniFile::DelIniSec(const QString &SectionName)
{
    platform::DeleteProfileSection(m_path, platform::ToGbk(SectionName));
    return {};
}

QString classIniFile::JoinPath(QString directory, QString fileName)
{
    // Example: "dir/" and "/a.ini" give "dir/a.ini"; an empty directory gives "/a.ini".
    while (directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    while (fileName.startsWith(QLatin1Char('/')))
        fileName.remove(0, 1);
    return directory + QLatin1Char('/') + fileName;
}

void classIniFile::SetIniPath(const QString &directory, const QString &fileName)
{
    m_path = JoinPath(directory, fileName);
}
