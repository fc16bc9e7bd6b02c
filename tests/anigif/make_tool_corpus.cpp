// Makes the tool corpus once for a ctest run (the fixture anigif_tool_corpus), so that the
// corpus tests, a process each, read their GIF instead of each running the encoders again.
// usage: anigif_make_tool_corpus <folder>
#include "gif_tools.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: anigif_make_tool_corpus <folder>\n", stderr);
        return 2;
    }
    QString error;
    if (!giftest::MakeCorpus(args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
