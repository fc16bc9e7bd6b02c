#include "platform/web_pane.h"

#include "platform/gbk_text.h"
#include "platform/page_bounds.h"

#include <QByteArray>
#include <QContextMenuEvent>
#include <QImage>
#include <QLatin1String>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVariant>

#include <cstddef>
#include <string_view>

namespace platform {

namespace {

// The page's document: it never reads a resource itself (a plain QTextDocument reads local
// files for the pictures a page names). A picture is a transparent one of the size the page
// gives it: without any picture, Qt's text layout opens the name as a local file itself.
class PageDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        static const QImage blank = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            return image;
        }();
        return blank;
    }
};

QString DecodePage(const QByteArray &bytes)
{
    // The operator's pages declare their character set; a page without a usable declaration
    // is read as UTF-8 when it is valid UTF-8, else as GBK.
    QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
    if (declared.isValid()) {
        QString text = declared.decode(bytes);
        if (!declared.hasError())
            return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromGbk(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace

WebPane::WebPane(QWidget *parent) : QTextBrowser(parent), network_(new QNetworkAccessManager(this))
{
    setDocument(new PageDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

WebPane::~WebPane()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool WebPane::IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void WebPane::SetTransferTimeout(int milliseconds)
{
    if (milliseconds >= 1)
        transferTimeout_ = milliseconds;
}

void WebPane::Navigate(const QString &address)
{
    if (reply_) {
        QNetworkReply *old = reply_;
        reply_ = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    const QUrl url = QUrl(address.trimmed(), QUrl::StrictMode);
    location_ = url;
    if (!IsWebAddress(url)) {
        Fail(url, 0);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A page server that never answers fails the navigation instead of leaving a blank pane.
    request.setTransferTimeout(transferTimeout_);
    QNetworkReply *reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (reply == reply_ && received > kMaxPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl &target) {
        // Never leave the web: a redirect elsewhere ends the navigation.
        if (!IsWebAddress(target))
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

void WebPane::Finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != reply_)
        return;
    reply_ = nullptr;
    const QUrl url = location_;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || !IsWebAddress(reply->url())) {
        Fail(url, status);
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > kMaxPageBytes) {
        Fail(url, status);
        return;
    }
    emit DownloadComplete();
    // Laid out within bounds: no page may stall or end the program (platform/page_bounds.h).
    setHtml(BoundPage(DecodePage(bytes)).html);
    emit DocumentComplete(url.toString());
}

void WebPane::Fail(const QUrl &url, int statusCode)
{
    clear();
    emit NavigateError(url.toString(), statusCode);
}

void WebPane::contextMenuEvent(QContextMenuEvent *event)
{
    if (contextMenu_ && !contextMenu_()) {
        event->accept();
        return;
    }
    QTextBrowser::contextMenuEvent(event);
}

} // namespace platform
