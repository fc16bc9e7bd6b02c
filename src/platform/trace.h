#pragma once
// The event trace for black-box tests: with MORVASK_TRACE=<file> set, every user-visible event
// becomes one UTF-8 line "<ms since start>\t<kind>\t<field>...". Callers never pass the
// credential or the proxy password.
#include <QString>
#include <QStringList>

namespace platform {

bool TraceEnabled();
void Trace(const char *kind, const QStringList &fields = {});

} // namespace platform
