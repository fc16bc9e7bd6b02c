// The control's loads: from bytes, a file, a web address and a picture object; the common load
// and the build passes; the property bag.
#include "anigif/uc_ani_gif.h"

#include "anigif/frame_encoder.h"
#include "anigif/frame_strip.h"
#include "anigif/gif_reader.h"
#include "anigif/gif_types.h"
#include "anigif/picture.h"
#include "anigif/property_bag.h"
#include "anigif/renderer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using anigif::Picture;

namespace {

constexpr int kDeferredMirrorBit = 32;

bool IsGifHeader(const QByteArray &bytes)
{
    const QByteArray sig = bytes.left(6).toLower();
    return sig == "gif89a" || sig == "gif87a";
}

// Downloads come from the web only: an address of any other scheme could read local files or
// the program's own resources.
bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

int HeaderWord(const QByteArray &bytes, int at)
{
    return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace

std::span<const std::uint8_t> ucAniGIF::GifBytes() const
{
    return {reinterpret_cast<const std::uint8_t *>(m_GifBytes.constData()),
            static_cast<std::size_t>(m_GifBytes.size())};
}

void ucAniGIF::ResetControl(bool keepStorage)
{
    m_bSecondPassPending = false; // a reset drops a deferred pass; it never runs it
    ControlTimer(0);
    m_build.End();
    m_doc.Release(keepStorage);
    m_lState = 0;
    m_lCurFrame = 0;
    m_nLoopsDone = 0; // the loops of a picture count from its own start
    m_lMirror &= ~kDeferredMirrorBit;
}

int ucAniGIF::LoadGifData()
{
    int n = 0;
    try {
        // The new picture may build in the memory of the old one; a failed load frees it below.
        ResetControl(true);
        if (!m_GifBytes.isEmpty()) {
            n = anigif::ParseGifBlocks(GifBytes(), m_doc);
            m_lFrameCount = n;
            if (n > 0) {
                if (!BuildFrames(true))
                    n = 0;
                else if (!m_bDesignMode && n == 1)
                    repaint();
            }
        }
    } catch (...) {
        n = 0;
    }
    if (n == 0) {
        m_GifBytes.clear();
        ResetControl();
        m_lFrameCount = 0;
    } else {
        update(); // the first frame shows without waiting for the first tick
    }
    return n;
}

bool ucAniGIF::BuildFrames(bool firstPass, bool start)
{
    const std::span<const std::uint8_t> file = GifBytes();
    const int n = m_doc.FrameCount();
    if (firstPass) {
        if (!m_build.Begin(m_doc, file, m_bDesignMode))
            return false;
        m_lCurFrame = 1;
        int w = width();
        int h = height();
        anigif::CalcScale(m_lStretch, m_doc.Info.Width, m_doc.Info.Height, w, h, m_doc.Info.ScaleX,
                          m_doc.Info.ScaleY);
        if (m_bDesignMode || (n == 1 && m_lDelayMode != 0)) {
            FinishBuild(start);
            return true;
        }
        if (m_lDelayMode == 0)
            return BuildFrames(false, start);
        MirrorFramesTo(0, true, false);
        m_lMirror |= kDeferredMirrorBit;
        m_bSecondPassPending = true;
        ControlTimer(2);
        return true;
    }
    if (n > 1)
        m_build.DecodeRest(m_doc, file);
    FinishBuild(start);
    return true;
}

void ucAniGIF::FinishBuild(bool start)
{
    m_build.End();
    MirrorFramesTo(0, m_bDesignMode, false);
    if (m_bDesignMode)
        return; // the designer keeps the bytes, so that they are saved with the form
    m_GifBytes.clear();
    if (start && m_lDelayMode != 2 && m_lDelayMode != 3)
        ControlTimer(1);
}

bool ucAniGIF::LoadAnimatedGIF_Array(const QByteArray &Bytes)
{
    m_GifBytes = Bytes;
    if (LoadGifData() == 0)
        return false;
    if (m_lStretch == 1 || m_lStretch == 3 || m_lStretch == 4)
        UserControl_Resize();
    return true;
}

bool ucAniGIF::LoadAnimatedGIF_File(const QString &FileName)
{
    // A file that cannot be read leaves nothing to load, so the load fails.
    m_GifBytes.clear();
    const QFileInfo info(FileName);
    if (info.exists() && info.isFile() && info.size() <= anigif::kMaxGifBytes) {
        QFile file(FileName);
        if (file.open(QIODevice::ReadOnly))
            m_GifBytes = file.readAll();
    }
    if (LoadGifData() == 0)
        return false;
    if (m_lStretch == 1 || m_lStretch == 3 || m_lStretch == 4)
        UserControl_Resize();
    return true;
}

void ucAniGIF::LoadAnimatedGIF_Remote(const QString &RemotePath)
{
    if (RemotePath.isEmpty())
        return;
    if (m_remote) {
        // A new download replaces the one under way.
        QNetworkReply *old = m_remote;
        m_remote = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    const QUrl url(RemotePath.trimmed());
    if (!IsWebAddress(url)) {
        emit RemoteLoadFailure();
        return;
    }
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that stops sending ends the download instead of keeping it pending for good.
    request.setTransferTimeout(m_nRemoteTimeout);
    QNetworkReply *reply = m_net->get(request);
    m_remote = reply;
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl &target) {
        if (!IsWebAddress(target))
            reply->abort();
    });
    // A download is bounded like any other GIF: one announced or growing past the limit ends.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > anigif::kMaxGifBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > anigif::kMaxGifBytes || total > anigif::kMaxGifBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { AsyncReadComplete(reply); });
}

void ucAniGIF::SetRemoteTimeout(int Milliseconds)
{
    if (Milliseconds >= 1)
        m_nRemoteTimeout = Milliseconds;
}

void ucAniGIF::AsyncReadComplete(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_remote)
        return;
    m_remote = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        emit RemoteLoadFailure();
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.size() < 15 || !IsGifHeader(bytes)) {
        emit RemoteLoadFailure();
        return;
    }
    const QPointer<ucAniGIF> self(this);
    bool cancel = false;
    emit RemoteLoadComplete(static_cast<float>(HeaderWord(bytes, 6)),
                            static_cast<float>(HeaderWord(bytes, 8)), &cancel);
    if (!self || cancel)
        return;
    m_GifBytes = bytes;
    if (LoadGifData() > 0 && (m_lStretch == 1 || m_lStretch == 3 || m_lStretch == 4))
        UserControl_Resize();
}

void ucAniGIF::SetAnimatedGIF(const Picture &aGif)
{
    if (aGif.IsNull())
        m_GifBytes.clear();
    else
        m_GifBytes = aGif.SourceBytes();
    if (LoadGifData() > 0 && m_bDesignMode) {
        const int stretch = m_lStretch;
        m_lStretch = 4;
        UserControl_Resize();
        m_lStretch = stretch;
        m_doc.Info.ScaleX = m_doc.Info.ScaleY = 1.0f;
    }
    repaint();
    emit PropertyChanged(QStringLiteral("AnimatedGIF"));
}

Picture ucAniGIF::EncodeFrameOnShow() const
{
    // The frame on show as a one-frame GIF file, loaded as a picture that keeps those bytes (so
    // that setting it back as AnimatedGIF shows the same frame).
    const anigif::GifFrame &f = m_doc.Frame(m_lCurFrame);
    const anigif::FrameStrip &strip = m_doc.Strip;
    const anigif::IndexStripView view{strip.IsNull() ? nullptr : strip.Row(0), strip.Width(),
                                      strip.Height(), strip.Width()};
    const anigif::EncoderFrame frame{f.Offset, f.Width, f.Height, m_doc.PaletteOf(f).Colors,
                                     f.Transparent ? int{f.TransIndex} : -1};
    const std::vector<std::uint8_t> gif = anigif::EncodeFrameGif(view, frame);
    return anigif::LoadPictureFromBytes(gif, gif.size(), "GIF");
}

void ucAniGIF::ReadProperties(const anigif::PropertyBag &PropBag)
{
    m_GifBytes = PropBag.ReadProperty(QStringLiteral("GIF"), m_GifBytes).toByteArray();
    m_nMinDelay = PropBag.ReadProperty(QStringLiteral("Delay"), m_nMinDelay).toInt();
    m_lStretch = PropBag.ReadProperty(QStringLiteral("Stretch"), 1).toInt();
    m_lDelayMode = PropBag.ReadProperty(QStringLiteral("DelayLoad"), 1).toInt();
    if (m_lDelayMode == -1)
        m_lDelayMode = 1;
    m_lMirror = PropBag.ReadProperty(QStringLiteral("Mirror"), 0).toInt();
    setEnabled(PropBag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    m_mouseIcon = PropBag.ReadProperty(QStringLiteral("MouseIcon"), QVariant::fromValue(Picture()))
                      .value<Picture>();
    m_nMousePointer = PropBag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt();
    ApplyCursor();
    if (LoadGifData() > 0)
        m_doc.Info.Loops = PropBag.ReadProperty(QStringLiteral("Loops"), m_doc.Info.Loops).toInt();
}

void ucAniGIF::WriteProperties(anigif::PropertyBag &PropBag) const
{
    PropBag.WriteProperty(QStringLiteral("GIF"), m_GifBytes);
    PropBag.WriteProperty(QStringLiteral("Delay"), m_nMinDelay, 50);
    PropBag.WriteProperty(QStringLiteral("Stretch"), m_lStretch, 1);
    PropBag.WriteProperty(QStringLiteral("Loops"), m_doc.Info.Loops, 0);
    PropBag.WriteProperty(QStringLiteral("DelayLoad"), m_lDelayMode, 1);
    PropBag.WriteProperty(QStringLiteral("Mirror"), Mirrored(), 0);
    PropBag.WriteProperty(QStringLiteral("MouseIcon"), QVariant::fromValue(m_mouseIcon),
                          QVariant::fromValue(Picture()));
    PropBag.WriteProperty(QStringLiteral("MousePointer"), m_nMousePointer, 0);
    PropBag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
}
