#pragma once
// A private data folder (XDG_DATA_HOME) for a test: the score record and the other files the
// client keeps go there, and the old setting comes back when the object goes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class ScopedDataHome
{
public:
    ScopedDataHome() : saved_(qgetenv("XDG_DATA_HOME"))
    {
        if (dir_.isValid())
            qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
    }
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", saved_); }
    ScopedDataHome(const ScopedDataHome &) = delete;
    ScopedDataHome &operator=(const ScopedDataHome &) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};
