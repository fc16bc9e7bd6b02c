#pragma once
// An accessor for one INI file: single keys read and written straight through the profile
// functions (platform/profile_file.h), with every text in GBK. It keeps nothing but the path, so
// a value written is seen at once by the next read of any accessor.
#include <QString>

#include <utility>
#include <vector>

class classIniFile
{
public:
    // Creates the file, the section or the key when missing. Characters GBK cannot hold are
    // written as '?'. Failures are not reported.
    void WriteIniKey(const QString &strSection, const QString &strKey, const QString &strValue);
    // WriteIniKey for each pair in order, in one rewrite of the file.
    void WriteIniKeys(const QString &strSection,
                      const std::vector<std::pair<QString, QString>> &keysAndValues);

    // The key's value without the blanks in front of it; empty when the file, the section or
    // the key is missing, or the value is blanks only.
    QString GetIniKey(const QString &strSection, const QString &strKey) const;

    // The path is stored as given; nothing checks that it exists.
    void setINIFileName(const QString &New_IniPath) { m_path = New_IniPath; }
    QString INIFileName() const { return m_path; }

    // Both return an empty text, always.
    QString DelIniKey(const QString &SectionName, const QString &KeyWord);
    QString DelIniSec(const QString &SectionName);

private:
    // directory "/" file name, with the separators already at the joint dropped.
    static QString JoinPath(QString directory, QString fileName);
    void SetIniPath(const QString &directory, const QString &fileName);

    QString m_path;
};
