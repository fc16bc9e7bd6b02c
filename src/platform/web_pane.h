#pragma once
// A web pane of the table window: shows one web page of the operator, fetched with
// QNetworkAccessManager and rendered by QTextBrowser (no scripts run).
//
// Only http and https addresses are navigated to; any other address, a redirect to another
// scheme, an HTTP error, a page larger than the size limit and a server that sends nothing for
// the transfer time-out end in NavigateError. Nothing of a page ever becomes a request of
// another scheme: its links are not followed and its resources (pictures, style sheets) are
// never loaded from local files or the program's own resources. What it lays out of a page is
// bounded (platform/page_bounds.h), so that no page stalls the event loop for long or exhausts
// the stack.
#include <QContextMenuEvent>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

class WebPane : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxPageBytes = 2 * 1024 * 1024;
    static constexpr int kDefaultTransferTimeout = 30000;

    explicit WebPane(QWidget *parent = nullptr);
    ~WebPane() override;

    // Starts loading the address, ending a load still running (which then reports nothing).
    void Navigate(const QString &address);
    // Milliseconds a navigation may go without receiving anything before it fails; values
    // below 1 are ignored. Applies to navigations started after it.
    int TransferTimeout() const { return transferTimeout_; }
    void SetTransferTimeout(int milliseconds);
    // The address of the last navigation.
    QString LocationURL() const { return location_.toString(); }

    // http or https with a host.
    static bool IsWebAddress(const QUrl &url);

    // A handler that returns false cancels the page's context menu (no menu is shown); without
    // one the pane shows its standard menu.
    void SetContextMenuHandler(std::function<bool()> handler) { contextMenu_ = std::move(handler); }

signals:
    // The bytes of a navigation have arrived (also before a NavigateError of a bad status).
    void DownloadComplete();
    // The page is shown.
    void DocumentComplete(const QString &url);
    // The navigation failed; statusCode is the HTTP status, or 0 when there was none.
    void NavigateError(const QString &url, int statusCode);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Finished(QNetworkReply *reply);
    void Fail(const QUrl &url, int statusCode);

    QNetworkAccessManager *network_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    QUrl location_;
    int transferTimeout_ = kDefaultTransferTimeout;
    std::function<bool()> contextMenu_;
};

} // namespace platform
