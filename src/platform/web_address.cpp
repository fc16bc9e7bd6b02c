/*
 * Accepts only a valid URL whose scheme, in any case, is http or https and which names a host.
 */
#include "platform/web_address.h"

#include <QLatin1String>
#include <QString>
#include <QUrl>

namespace platform {

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace platform
