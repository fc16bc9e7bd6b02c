// The reference for the idle measurement: an empty Qt window of the table window's size, shown
// on the same platform, doing nothing.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("empty"));
    window.setGeometry(0, 0, 1040, 796);
    window.show();
    return app.exec();
}
