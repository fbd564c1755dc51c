#include "gui/WindowFrame.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

// EWMH: a client asks for its frame with the _NET_REQUEST_FRAME_EXTENTS message before it maps
// its window; the window manager answers by setting _NET_FRAME_EXTENTS (left, right, top, bottom)
// on the window. Qt's own event reader takes the property's notification, so the property is
// read back until it is there.

namespace {
// The window manager answers within milliseconds; on a busy machine it may wait for the processor.
constexpr int AnswerWaitMs = 1000;
constexpr int AnswerPollMs = 2;

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

enum Atom
{
    RequestFrameExtents,
    FrameExtents,
    Supported,
    SupportingWmCheck,
    AtomCount
};
constexpr std::array<const char*, AtomCount> AtomNames{"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                                       "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"};

std::array<xcb_atom_t, AtomCount> internAtoms(xcb_connection_t* x)
{
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (int i = 0; i < AtomCount; ++i) {
        cookies[i] = xcb_intern_atom(x, false, uint16_t(std::strlen(AtomNames[i])), AtomNames[i]);
    }
    std::array<xcb_atom_t, AtomCount> atoms{};
    for (int i = 0; i < AtomCount; ++i) {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(x, cookies[i], nullptr),
                                                      std::free);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type, uint32_t length)
{
    return {xcb_get_property_reply(x, xcb_get_property(x, false, window, name, type, 0, length), nullptr),
            std::free};
}

// The first value of a 32-bit property, or none.
std::optional<uint32_t> firstValue(const xcb_get_property_reply_t* reply, xcb_atom_t type)
{
    if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply) < 4) {
        return std::nullopt;
    }
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply));
}

// Whether a running window manager says it answers the request. The check window must name
// itself, or it is a dead window manager's leftover.
bool windowManagerAnswers(xcb_connection_t* x, xcb_window_t root,
                          const std::array<xcb_atom_t, AtomCount>& atoms)
{
    const auto check =
        firstValue(property(x, root, atoms[SupportingWmCheck], XCB_ATOM_WINDOW, 1).get(), XCB_ATOM_WINDOW);
    if (!check || firstValue(property(x, *check, atoms[SupportingWmCheck], XCB_ATOM_WINDOW, 1).get(),
                             XCB_ATOM_WINDOW) != check) {
        return false;
    }
    const auto supported = property(x, root, atoms[Supported], XCB_ATOM_ATOM, 1024);
    if (!supported || supported->type != XCB_ATOM_ATOM || supported->format != 32) {
        return false;
    }
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(values, values + count, atoms[RequestFrameExtents]) != values + count;
}

void sendRequest(xcb_connection_t* x, xcb_window_t root, xcb_window_t window, xcb_atom_t request)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(x, false, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

std::optional<QMargins> frameExtents(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name)
{
    const auto reply = property(x, window, name, XCB_ATOM_CARDINAL, 4);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}
} // namespace

std::optional<QMargins> frameExtentsBeforeMapping(QWidget& window)
{
    // Other platforms may offer the interface too (offscreen does, with no connection).
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* x = x11 && QGuiApplication::platformName() == u"xcb" ? x11->connection() : nullptr;
    if (!x || !window.isWindow()) {
        return std::nullopt;
    }
    const auto xWindow = xcb_window_t(window.winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const auto atoms = internAtoms(x);
    if (!windowManagerAnswers(x, root, atoms)) {
        return std::nullopt;
    }
    sendRequest(x, root, xWindow, atoms[RequestFrameExtents]);
    const QDeadlineTimer deadline(AnswerWaitMs);
    do {
        if (const auto extents = frameExtents(x, xWindow, atoms[FrameExtents])) {
            return extents;
        }
        QThread::msleep(AnswerPollMs);
    } while (!deadline.hasExpired());
    return std::nullopt;
}
