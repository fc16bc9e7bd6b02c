#pragma once
// Which addresses the client fetches from the network: http and https with a host. Any other
// scheme (file, qrc, data, a bare path) could read local files or the program's own resources.
class QUrl;

namespace platform {

bool IsWebAddress(const QUrl &url);

} // namespace platform
