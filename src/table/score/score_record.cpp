/*
 * Connects the score board to the record file. Saving reads the seats' profiles and the board's
 * eight lists and hands them to WriteScoreRecord; loading reads one game's lists back with
 * ReadScoreRecord and writes them into the board. Writing goes through WritablePath, which checks
 * the folder and the file first, while reading and deleting only build the path. The overloads
 * without a board act on the main window's board and do nothing while g_MainForm is null.
 */
#include "table/score/score_record.h"

#include "platform/trace_events.h"
#include "platform/user_data_folder.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/score/score_form.h"
#include "table/score/score_record_file.h"

#include <QFile>
#include <QLatin1Char>
#include <QListWidget>
#include <QStringList>

#include <array>
#include <cstddef>

namespace {

const QString kFileName = QStringLiteral("info.qdx");

// The path to write to, or empty (and traced) when the folder or the file is not safe.
QString WritablePath()
{
    const QString folder = platform::PrivateUserDataFolder();
    if (folder.isEmpty()) {
        platform::TraceFileRefused(platform::UserDataFolderPath(),
                                   QStringLiteral("folder is not private"));
        return {};
    }
    const QString path = folder + QLatin1Char('/') + kFileName;
    if (!platform::IsPlainFileOrMissing(path)) {
        platform::TraceFileRefused(path, QStringLiteral("not a plain file"));
        return {};
    }
    return path;
}

void SetLines(QListWidget *list, const QStringList &lines)
{
    // Surplus items are deleted from the end first, then existing items get new text and missing
    // ones are appended: 5 items and 3 lines delete items 4 and 3, then set the text of items 0 to
    // 2.
    while (list->count() > lines.size())
        delete list->takeItem(list->count() - 1);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (k < list->count())
            list->item(int(k))->setText(lines[k]);
        else
            list->addItem(lines[k]);
    }
}

} // namespace

QString ScoreRecordPath()
{
    const QString folder = platform::UserDataFolderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kFileName;
}

void SaveScoreRecord(std::int16_t g, const ScoreForm &score)
{
    const QString path = WritablePath();
    if (path.isEmpty())
        return;
    std::array<ScoreRecordSeat, 4> seats;
    for (std::size_t i = 0; i < 4; ++i)
        seats[i] = {g_SeatProfile[i].Id, g_SeatProfile[i].Pic};
    ScoreRecordLists lists;
    // Each of the eight lists is copied line by line, in order, from State(j) into list j.
    for (std::size_t j = 0; j < lists.size(); ++j)
        for (int k = 0; k < score.State[j]->count(); ++k)
            lists[j].push_back(score.State[j]->item(k)->text());
    WriteScoreRecord(path, g, seats, lists);
}

void SaveScoreRecord(std::int16_t g)
{
    if (MainForm *form = g_MainForm)
        SaveScoreRecord(g, *form->Score);
}

void LoadScoreRecord(std::int16_t g, ScoreForm &score)
{
    if (g == 0)
        return;
    const QString path = ScoreRecordPath();
    // Reading is refused quietly: nothing the program wrote stands there.
    if (path.isEmpty() || !platform::IsPlainFileOrMissing(path))
        return;
    const auto lists = ReadScoreRecord(path, g);
    for (std::size_t j = 0; j < lists.size(); ++j)
        if (lists[j])
            SetLines(score.State[j], *lists[j]);
}

void LoadScoreRecord(std::int16_t g)
{
    if (MainForm *form = g_MainForm)
        LoadScoreRecord(g, *form->Score);
}

void DeleteScoreRecord()
{
    const QString path = ScoreRecordPath();
    if (path.isEmpty())
        return;
    // An entry that exists() does not report, but that is not a plain file either, is removed as
    // well.
    if (QFile::exists(path) || !platform::IsPlainFileOrMissing(path))
        QFile::remove(path);
}
