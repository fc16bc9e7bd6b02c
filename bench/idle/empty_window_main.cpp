// The references for the idle measurement: an empty Qt window of the table window's size,
// shown on the same platform, doing nothing; with "--tick MS" it also runs an empty timer of
// that period, the floor that a scheduler waking at that rate costs.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("empty"));
    window.setGeometry(0, 0, 1040, 796);
    window.show();
    QTimer tick;
    const QStringList args = QApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--tick"));
        at >= 0 && at + 1 < args.size()) {
        tick.setInterval(args[at + 1].toInt());
        QObject::connect(&tick, &QTimer::timeout, [] {});
        tick.start();
    }
    return app.exec();
}
