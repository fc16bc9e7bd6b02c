#pragma once
// The table window's window procedure on the window message link. The start-up installs the
// lobby link's TableWndProc as the handler of every frame and keeps the window's own procedure
// here; TableWndProc hands every message it does not handle to it.
#include "platform/window_link.h"

#include <cstdint>
#include <functional>

using WindowProcedure = std::function<std::uint32_t(const platform::WindowMessage &)>;

// The table window's own procedure: the system commands restore (0xF120) and minimise
// (0xF020) act on the window; everything else returns 0. Empty until the start-up subclasses
// the window and again after its unload.
inline WindowProcedure g_lpPrevWndProc;
