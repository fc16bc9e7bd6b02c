// The artwork generator: draws every built-in picture of the table and writes it as <id>.gif,
// a Qt resource list of them and a contact sheet of all of them into one folder.
//
//   morvask_artgen <font file> <output folder>
#include "contact_sheet.h"
#include "gif_output.h"
#include "inventory.h"
#include "picture.h"
#include "placement_check.h"
#include "quantiser.h"
#include "style.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// QSaveFile writes to a temporary file and replaces the target only when commit succeeds, so a
// failed write leaves no half-written file. commit also reports an error from write.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

// Returns 1 so that main can return the result directly as its exit status.
int Fail(const QString &message)
{
    std::fprintf(stderr, "artgen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the tool runs without a display, unless the caller
    // chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is created before the argument check, because font loading and
    // painting need it.
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return Fail(QStringLiteral("usage: morvask_artgen <font file> <output folder>"));
    // Its destructor unloads the caption font on every return from main after this point, failures
    // included.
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

    // The pictures are held by pointer so their addresses stay fixed while the vector grows,
    // because sheet keeps raw pointers to them.
    std::vector<std::unique_ptr<art::IndexedPicture>> indexed;
    std::vector<art::SheetEntry> sheet;
    QByteArray qrc = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n";
    int previousId = 0;
    for (const art::PictureSpec &spec : art::Inventory()) {
        // The list arrives sorted, so a repeated id shows up as one not above its predecessor.
        // Starting previousId at 0 also rejects ids below 1.
        if (spec.id <= previousId)
            return Fail(QStringLiteral("picture %1 is listed twice").arg(spec.id));
        previousId = spec.id;
        art::Picture picture = spec.draw();
        picture.id = spec.id;
        if (picture.frames.empty())
            return Fail(QStringLiteral("picture %1 has no frames").arg(spec.id));
        indexed.push_back(std::make_unique<art::IndexedPicture>(art::Quantise(picture)));
        sheet.push_back({spec.id, indexed.back().get()});
        const std::vector<std::uint8_t> gif = art::EncodeGif(picture, *indexed.back());
        if (gif.empty())
            return Fail(QStringLiteral("the GIF writer refused picture %1").arg(spec.id));
        const QString name = QStringLiteral("%1.gif").arg(spec.id);
        if (!WriteFile(out.filePath(name), QByteArray(reinterpret_cast<const char *>(gif.data()),
                                                      qsizetype(gif.size()))))
            return Fail(QStringLiteral("cannot write %1").arg(name));
        // Entries use bare file names, so the resource list is meant to sit in the same folder as
        // the GIFs.
        qrc += "  <file>" + name.toUtf8() + "</file>\n";
    }
    // A picture that runs past the table's edge is cut off on the player's screen.
    std::map<int, const art::IndexedPicture *> byId;
    for (const art::SheetEntry &entry : sheet)
        byId[entry.id] = entry.picture;
    // Every fault is printed before failing. By then all GIFs are written, but the resource list
    // and contact sheet are not.
    const std::vector<QString> faults = art::CheckPlacements(art::RightSeatPlacements(), byId);
    for (const QString &fault : faults)
        std::fprintf(stderr, "artgen: %s\n", qPrintable(fault));
    if (!faults.empty())
        return Fail(
            QStringLiteral("pictures run past the table's edge in %1 places").arg(faults.size()));
    qrc += "</qresource>\n</RCC>\n";
    if (!WriteFile(out.filePath(QStringLiteral("pictures.qrc")), qrc))
        return Fail(QStringLiteral("cannot write the resource list"));
    const QImage contact = art::ContactSheet(sheet);
    if (!contact.save(out.filePath(QStringLiteral("contact-sheet.png")), "PNG", 80))
        return Fail(QStringLiteral("cannot write the contact sheet"));
    return 0;
}
