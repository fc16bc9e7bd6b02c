// The artwork generator: draws every built-in picture of the table and writes it as <id>.gif,
// a Qt resource list of them and a contact sheet of all of them into one folder.
//
//   morvask_artgen <font file> <output folder>
#include "contact_sheet.h"
#include "inventory.h"
#include "quantiser.h"
#include "style.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

int Fail(const QString &message)
{
    std::fprintf(stderr, "artgen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return Fail(QStringLiteral("usage: morvask_artgen <font file> <output folder>"));
    struct FontScope
    {
        ~FontScope() { art::UnloadCaptionFont(); }
    } fontScope;
    QString error;
    if (!art::LoadCaptionFont(QString::fromLocal8Bit(argv[1]), &error))
        return Fail(error);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(out.path()))
        return Fail(QStringLiteral("cannot create %1").arg(out.path()));

    std::vector<std::unique_ptr<art::IndexedPicture>> indexed;
    std::vector<art::SheetEntry> sheet;
    QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n";
    for (const art::PictureSpec &spec : art::Inventory()) {
        QElapsedTimer t; t.start();
        art::Picture picture = spec.draw();
        const qint64 drawn = t.nsecsElapsed();
        picture.id = spec.id;
        if (picture.frames.empty())
            return Fail(QStringLiteral("picture %1 has no frames").arg(spec.id));
        indexed.push_back(std::make_unique<art::IndexedPicture>(art::Quantise(picture)));
        sheet.push_back({spec.id, indexed.back().get()});
        if (qEnvironmentVariableIsSet("ARTGEN_TIMES")) std::fprintf(stderr, "%d draw %.1f ms quant %.1f ms colours %zu\n", spec.id, drawn/1e6, (t.nsecsElapsed()-drawn)/1e6, indexed.back()->palette.size());
        const QString name = QStringLiteral("%1.gif").arg(spec.id);
        qrc += "  <file>" + name.toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    if (!WriteFile(out.filePath(QStringLiteral("pictures.qrc")), qrc))
        return Fail(QStringLiteral("cannot write the resource list"));
    QElapsedTimer st; st.start();
    const QImage contact = art::ContactSheet(sheet);
    std::fprintf(stderr, "sheet %lld ms\n", st.elapsed());
    if (!contact.save(out.filePath(QStringLiteral("contact-sheet.png")), "PNG", 80))
        return Fail(QStringLiteral("cannot write the contact sheet"));
    std::fprintf(stderr, "sheet+png %lld ms\n", st.elapsed());
    return 0;
}
