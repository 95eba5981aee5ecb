/*
 * Drives an X display through an XCB connection of its own: the constructor connects to the
 * default display and keeps the root window of the chosen screen, and the members return early
 * with an empty result when that failed. Grab reads root pixels with GetImage and copies them into
 * a QImage only for 32-bit, LSB-first, 0xRRGGBB screens, while ScreenRect turns a top-level
 * window's origin into root coordinates. Click and Key send fake input through XTest, AskToClose
 * sends a close request to the root, and each then calls Sync so the server has handled it before
 * the caller goes on.
 */
#include "WindowSystem.h"

#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Replies are malloc'ed by xcb.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of an xcb reply, which is null when the request failed; testing the result for
// null tells the failure.
template <typename T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

// The screen's pixel format for `depth` when it is the usual one: 32 bits a
// pixel, least significant byte first, 8 bits a channel in 0x00RRGGBB.
bool usualFormat(xcb_connection_t* c, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // The first listed format of this depth decides; a depth listed with another bits-per-pixel,
    // or not listed, gives false.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel == 32;
    return false;
}

bool usualVisual(const xcb_screen_t* screen)
{
    // Only the root visual's channel masks count; a 16-bit visual with red mask 0xf800, for
    // example, gives false.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    return false;
}

} // namespace

WindowSystem::WindowSystem()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen number xcb_connect chose; when the setup lists fewer screens, it.rem
    // reaches 0 and the object stays unconnected.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = it.data->root;
}

WindowSystem::~WindowSystem()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool WindowSystem::Available()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return ok;
}

unsigned WindowSystem::atom(const char* name)
{
    // With only_if_exists 0 the server creates the atom when needed; a failed reply gives
    // XCB_ATOM_NONE.
    auto r = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? unsigned(r->atom) : unsigned(XCB_ATOM_NONE);
}

bool WindowSystem::HasWindowManager()
{
    if (!m_connection)
        return false;
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    // The root names a window of the manager's, which names itself.
    auto supportingOf = [&](xcb_window_t w) -> xcb_window_t {
        // Reads at most one 32-bit item; a missing property, another type or fewer than 4 bytes of
        // value all give XCB_WINDOW_NONE.
        auto r = reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, w, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!r || r->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(r.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(r.get()));
    };
    const xcb_window_t manager = supportingOf(m_root);
    // A property left on the root that names a window not pointing back to itself counts as no
    // window manager.
    return manager != XCB_WINDOW_NONE && supportingOf(manager) == manager;
}

QImage WindowSystem::Grab(const QRect& rect)
{
    if (!m_connection || rect.isEmpty())
        return QImage();
    // The plane mask ~0u asks for every plane; coordinates and sizes are cut to the 16 bits an X
    // request carries.
    auto r = reply(xcb_get_image_reply(m_connection,
                                       xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()),
                                                     int16_t(rect.y()), uint16_t(rect.width()),
                                                     uint16_t(rect.height()), ~0u),
                                       nullptr));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!r || !usualFormat(m_connection, r->depth) || !usualVisual(screen))
        return QImage();
    const int bytes = xcb_get_image_data_length(r.get());
    // A 100×50 rect needs at least 20000 bytes; the copy below takes each row as exactly width·4
    // bytes of the reply.
    if (bytes < rect.width() * rect.height() * 4)
        return QImage();
    QImage image(rect.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(r.get());
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(image.scanLine(y), data + y * rect.width() * 4, size_t(rect.width()) * 4);
    return image;
}

unsigned WindowSystem::windowOf(const QWidget* widget)
{
    return unsigned(widget->window()->winId());
}

QRect WindowSystem::ScreenRect(const QWidget* widget)
{
    if (!m_connection)
        return QRect();
    auto at = reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, windowOf(widget), m_root, 0, 0), nullptr));
    if (!at)
        return QRect();
    const qreal ratio = widget->devicePixelRatioF();
    // The widget's offset inside its window is in logical pixels; at ratio 2 an offset of (10, 20)
    // becomes (20, 40) screen pixels.
    const QPoint inWindow = widget->mapTo(widget->window(), QPoint(0, 0)) * ratio;
    return QRect(QPoint(at->dst_x, at->dst_y) + inWindow, widget->size() * ratio);
}

QPoint WindowSystem::OnScreen(const QWidget* widget)
{
    return ScreenRect(widget).center();
}

void WindowSystem::Click(const QPoint& at)
{
    if (!m_connection)
        return;
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(at.x()),
                        int16_t(at.y()), 0);
    // Detail 1 is the left button; the press and release take the pointer where the motion above
    // put it.
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    Sync();
}

bool WindowSystem::Key(unsigned keysym)
{
    if (!m_connection)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Asks for every keycode the server has; keycodes 8 to 255, for example, give a count of 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < length; ++i) {
        if (syms[i] != keysym)
            continue;
        // The keysyms come keysyms_per_keycode to a keycode in order, so with 4 a keycode, index
        // 38 is keycode min_keycode + 9; the first match wins.
        const uint8_t code = uint8_t(setup->min_keycode + i / map->keysyms_per_keycode);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        Sync();
        return true;
    }
    return false;
}

void WindowSystem::AskToClose(const QWidget* widget)
{
    if (!m_connection)
        return;
    // Zero-initialised so the unused data words go out as 0.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windowOf(widget);
    event.type = atom("_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // asked by the user, through a pager or taskbar
    // Sent to the root with the substructure masks, so the window manager, which selects them
    // there, receives it.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    Sync();
}

void WindowSystem::Sync()
{
    // GetInputFocus is a round trip; since replies arrive in request order, its reply means every
    // earlier request has been handled, and it is freed at once.
    if (m_connection)
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool SameImage(const QImage& shown, const QImage& expected, int tolerance)
{
    // A null image on either side, or sizes that differ, gives false, so two null images are never
    // the same.
    if (shown.isNull() || expected.isNull() || shown.size() != expected.size())
        return false;
    // Converting both to RGB32 lets images of any format be compared; only red, green and blue are
    // checked, and a tolerance of 0 asks for equal pixels.
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(p[x]) - qRed(q[x])) > tolerance || std::abs(qGreen(p[x]) - qGreen(q[x])) > tolerance ||
                std::abs(qBlue(p[x]) - qBlue(q[x])) > tolerance)
                return false;
    }
    return true;
}
