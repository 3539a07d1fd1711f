/*
 * Decides whether asking for a stay-on-top window will have any effect on the running platform.
 * Wayland answers no. Under X11 with XCB support, it reads the root window's _NET_SUPPORTED list
 * and answers yes only if _NET_WM_STATE_ABOVE is in it. Any other platform answers yes.
 */
#include "staysontop.h"

#include <QGuiApplication>

#ifdef VT_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace common {

namespace {

#ifdef VT_HAVE_XCB
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

xcb_atom_t atom(xcb_connection_t *connection, const char *name, std::size_t length)
{
    // only_if_exists is true, so a name the server does not know yields XCB_ATOM_NONE instead of a
    // new atom; a failed request gives no reply and also NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, uint16_t(length), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window manager lists the window states it handles in _NET_SUPPORTED on the root window.
bool windowManagerKeepsAbove()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // Without an X connection there is nothing to ask, and the flag counts as kept.
    if (!connection)
        return true;
    static const char supportedName[] = "_NET_SUPPORTED";
    static const char aboveName[] = "_NET_WM_STATE_ABOVE";
    const xcb_atom_t supported = atom(connection, supportedName, sizeof supportedName - 1);
    const xcb_atom_t above = atom(connection, aboveName, sizeof aboveName - 1);
    if (supported == XCB_ATOM_NONE || above == XCB_ATOM_NONE)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, screen->root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length comes in bytes, hence the division to get the atom count.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == above)
            return true;
    }
    return false;
}
#endif

} // namespace

bool desktopKeepsWindowsOnTop()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return false;
#ifdef VT_HAVE_XCB
    if (platform == QLatin1String("xcb"))
        return windowManagerKeepsAbove();
#endif
    return true;
}

} // namespace common
