/*
 * Reads the Caps Lock and Num Lock indicators from the X server through the XKB extension, over
 * the xcb connection Qt already holds. Each query gets the connection, makes sure XKB is in use on
 * it, interns the indicator's name as an atom and asks for that named indicator on the core
 * keyboard. No connection, a connection error, an unanswered request or an indicator the server
 * does not find all give nullopt.
 */
#include "LockKeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
// The XKB header names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {
xcb_connection_t* connection()
{
    // Null when there is no QGuiApplication or it does not run on X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The extension is asked for once per connection.
bool xkbReady(xcb_connection_t* c)
{
    // Remembers the last connection asked and its answer; another connection is asked again.
    static xcb_connection_t* asked = nullptr;
    static bool ready = false;
    if (asked == c)
        return ready;
    asked = c;
    ready = false;
    // xcb replies are allocated for the caller, which frees them with std::free.
    xcb_xkb_use_extension_reply_t* reply =
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    if (reply) {
        ready = reply->supported;
        std::free(reply);
    }
    return ready;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

std::optional<bool> indicator(const char* name)
{
    xcb_connection_t* c = connection();
    if (!c || xcb_connection_has_error(c) || !xkbReady(c))
        return std::nullopt;
    const xcb_atom_t which = atom(c, name);
    if (which == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_xkb_get_named_indicator_reply_t* reply = xcb_xkb_get_named_indicator_reply(
        c,
        xcb_xkb_get_named_indicator(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                    XCB_XKB_ID_DFLT_XI_ID, which),
        nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<bool> on;
    // When found is false, on stays empty, so an indicator the keyboard lacks reads as unknown
    // rather than off.
    if (reply->found)
        on = reply->on != 0;
    std::free(reply);
    return on;
}
}

std::optional<bool> LockKeys::capsLock()
{
    return indicator("Caps Lock");
}

std::optional<bool> LockKeys::numLock()
{
    return indicator("Num Lock");
}
