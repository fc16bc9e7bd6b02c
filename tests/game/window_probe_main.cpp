// Starts the table window with the command line given and prints what the start-up made of the
// screen, then ends. Run by the tests under offscreen screens of several sizes.
#include "platform/end_program.h"
#include "platform/program_arguments.h"
#include "platform/sound_device.h"
#include "state/player_info.h"
#include "table/controls/scale.h"
#include "table/dialogs/chu_pai_form.h"
#include "table/dialogs/information_form.h"
#include "table/dialogs/talk_form.h"
#include "table/dialogs/vos_set_form.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/table_input.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

QString Rect(const QWidget *w)
{
    const QRect r = w->geometry();
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does: the line is the window's, Qt sees the program's name only.
    platform::KeepProgramArguments(argc, argv);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Morvask"));
    SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });

    MainForm form;
    g_MainForm = &form;
    form.Form_Load();

    QTextStream out(stdout);
    out << "window " << Rect(&form) << "\n";
    out << "pic1 " << Rect(form.Pic1) << "\n";
    out << "dinglan " << Rect(form.imgDinglan) << "\n";
    out << "dilan " << Rect(form.imgDilan) << "\n";
    out << "scale " << g_sngScaleX << " " << g_sngScaleY << "\n";
    out << "location " << form.Location->font().pointSizeF() << " " << form.Location->text()
        << "\n";
    out << "sysmsg " << form.Sysmsg[0]->font().pointSizeF() << " "
        << form.Sysmsg[1]->font().pointSizeF() << "\n";
    // Each message list's row and its font's height.
    out << "sysmsgrows";
    for (const QListWidget *lines : form.Sysmsg)
        out << " " << lines->height() << " " << QFontMetrics(lines->font()).height();
    out << "\n";
    out << "caption " << form.windowTitle() << "\n";
    out << "visible " << form.isVisible() << "\n";
    // A window placed from the table's: the illegal-play notice, centred over it.
    out << "notice " << Rect(form.ChuPai.Load()) << "\n";
    // Windows placed in the table's own measures, without its position: from the screen's corner.
    out << "talk " << Rect(form.Talk.Load()) << "\n";
    form.AnNiu_Click(kButtonSettings);
    out << "settings " << Rect(form.VosSet.Load()) << "\n";
    // The local player's card, placed from the table's position or, on the small table, from
    // the screen's corner.
    g_PlayerInfo[0].Nickname = QStringLiteral("probe");
    form.Tou_MouseMove(0, 0, 0, 0, 0);
    out << "card " << Rect(form.Information.Load()) << "\n";
    out.flush();
    std::fflush(stdout);
    EndProgram("probe");
}
