#pragma once
// The main of the table's desktop tests: the program starts a private X server (Xvfb with the
// screen MORVASK_DESKTOP_SCREEN, and openbox) and runs itself again as its client, so that the
// server is up before the application that connects to it is made. The cases share the session;
// without Xvfb, openbox or xdotool they are skipped.
#include "x11_session.h"

#include <string>

namespace table_test {

// The session the cases drive, or null when there is none.
app_test::X11Session *DesktopSession();
// Why there is no session.
const std::string &NoDesktopSession();

} // namespace table_test
