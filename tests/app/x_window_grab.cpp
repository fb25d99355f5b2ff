/*
 * Finds windows on an X display by title, reads their pixels and places, and asks them to close or
 * take the keyboard. Each public call that takes a display opens its own connection, walks the
 * top-level windows afresh and disconnects on return, so no window id outlives a call. TopLevels
 * does the walk, pairing each viewable child of the root with the titled window inside it; the
 * title searches pick from its list. Failures come back as empty or false results, never as
 * exceptions or messages. Built without XCB, the same functions exist as stubs, and only the
 * colour count still works.
 */
#include "x_window_grab.h"
#include <QSet>

namespace testenv {

// Needs no X connection, so it stands outside the conditional part. A null image has no rows and
// gives 0.
int DistinctColours(const QImage& Image)
{
    QSet<QRgb> seen;
    // Forcing the alpha byte to FF makes pixels that differ only in alpha count as one colour.
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) seen.insert(Image.pixel(x, y) | 0xFF000000u);
    return int(seen.size());
}

} // namespace testenv

#ifdef ZEL_HAVE_XCB
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace testenv {

bool CanGrabXWindows() { return true; }

namespace {

// Owns one connection for the length of a call. Declare it before any use of its c, as the
// destructor closes it.
struct Conn {
    explicit Conn(const QString& Display) : c(xcb_connect(Display.toLocal8Bit().constData(), nullptr)) {}
    // A round trip first: what was sent has been carried out by the server before
    // the connection goes, and nothing of it can be lost with the closing.
    ~Conn()
    {
        if (Ok()) std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }
    // xcb_connect reports failure through the connection's error state and not by a null pointer.
    // A failed connection must still be disconnected, which is why the destructor does that
    // unconditionally.
    bool Ok() const { return c && !xcb_connection_has_error(c); }
    xcb_connection_t* c;
};

// XCB replies are allocated with malloc and belong to the caller, so they are released with free,
// also on the early returns.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> Own(T* P) { return Reply<T>(P, &std::free); }

xcb_atom_t Atom(xcb_connection_t* C, const char* Name)
{
    // The 0 asks the server to create the atom if it is not there yet, so NONE comes back only
    // when the request itself fails.
    auto r = Own(xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(strlen(Name)), Name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString Title(xcb_connection_t* C, xcb_window_t W, xcb_atom_t Prop)
{
    // The length is counted in 32-bit units: 1024 of them read at most 4096 bytes of title. A
    // window without the property answers with format 0 and so gives an empty string.
    auto r = Own(xcb_get_property_reply(C, xcb_get_property(C, 0, W, Prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!r || r->format != 8) return QString();
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r.get())),
                             xcb_get_property_value_length(r.get()));
}

// The window's title, from either property.
QString AnyTitle(xcb_connection_t* C, xcb_window_t W, xcb_atom_t NetName)
{
    const QString t = Title(C, W, NetName);
    return t.isEmpty() ? Title(C, W, XCB_ATOM_WM_NAME) : t;
}

// The titled window at or below W, as a window manager's frame holds the
// program's window a level or two down; 0 when there is none.
xcb_window_t TitledWithin(xcb_connection_t* C, xcb_window_t W, xcb_atom_t NetName, int Depth, QString* T)
{
    // The window itself is tried before its children, so the outermost titled window wins and the
    // search goes no deeper there.
    const QString t = AnyTitle(C, W, NetName);
    if (!t.isEmpty()) {
        *T = t;
        return W;
    }
    // Depth is the number of levels still allowed below W. TopLevels passes 3, so the frame and
    // three levels beneath it are looked at.
    if (Depth == 0) return 0;
    auto tree = Own(xcb_query_tree_reply(C, xcb_query_tree(C, W), nullptr));
    if (!tree) return 0;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (xcb_window_t w = TitledWithin(C, kids[i], NetName, Depth - 1, T)) return w;
    return 0;
}

// The root of the first screen, whatever screen the display string names. The connection must be
// Ok, since the setup data is read without a check.
xcb_window_t Root(xcb_connection_t* C) { return xcb_setup_roots_iterator(xcb_get_setup(C)).data->root; }

// W's rectangle on the screen.
QRect OnScreen(xcb_connection_t* C, xcb_window_t W)
{
    auto g = Own(xcb_get_geometry_reply(C, xcb_get_geometry(C, W), nullptr));
    if (!g) return QRect();
    // A window's geometry is relative to its parent, which may be a frame, so its origin (0, 0) is
    // translated to the root's coordinates instead.
    auto t = Own(xcb_translate_coordinates_reply(C, xcb_translate_coordinates(C, W, Root(C), 0, 0), nullptr));
    if (!t) return QRect();
    return QRect(t->dst_x, t->dst_y, g->width, g->height);
}

// Frame is a direct child of the root, Client the titled window in it; without a frame around the
// program's window both are the same id.
struct Found {
    xcb_window_t Frame = 0, Client = 0;
    QString Title;
};

// The window a window manager names itself by; 0 without one.
xcb_window_t ManagerWindow(xcb_connection_t* C)
{
    const xcb_atom_t check = Atom(C, "_NET_SUPPORTING_WM_CHECK");
    auto r = Own(xcb_get_property_reply(C, xcb_get_property(C, 0, Root(C), check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A missing property, or one of another type, still gets a reply, but with no value in it.
    if (!r || r->value_len == 0) return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
}

// The viewable top-level windows with their titled windows inside (the window
// manager's own left out).
QList<Found> TopLevels(xcb_connection_t* C)
{
    QList<Found> out;
    const xcb_atom_t netName = Atom(C, "_NET_WM_NAME");
    const xcb_window_t manager = ManagerWindow(C);
    auto tree = Own(xcb_query_tree_reply(C, xcb_query_tree(C, Root(C)), nullptr));
    if (!tree) return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attr = Own(xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, kids[i]), nullptr));
        // A window may vanish between the tree query and this one; its reply is then null and it
        // is skipped like an unmapped one.
        if (!attr || attr->map_state != XCB_MAP_STATE_VIEWABLE || kids[i] == manager) continue;
        Found f;
        f.Frame = kids[i];
        f.Client = TitledWithin(C, kids[i], netName, 3, &f.Title);
        if (f.Client) out << f;
    }
    return out;
}

// The viewable top-level window titled T; 0 when there is none.
xcb_window_t FindWindow(xcb_connection_t* C, const QString& T)
{
    // The server lists children from the bottom of the stack up, so among equal titles the lowest
    // window is taken.
    for (const Found& f : TopLevels(C))
        if (f.Title == T) return f.Client;
    return 0;
}

} // namespace

XWindowShot GrabXWindow(const QString& Display, const QString& T)
{
    XWindowShot s;
    Conn x(Display);
    if (!x.Ok()) return s;
    const xcb_window_t w = FindWindow(x.c, T);
    if (!w) return s;
    auto g = Own(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, w), nullptr));
    if (!g || g->width == 0 || g->height == 0) return s;
    // Set before the pixels are fetched: Found with a null Image means the window is there but its
    // image could not be read.
    s.Found = true;
    s.Rect = OnScreen(x.c, w);
    // Coordinates are the window's own and ~0u takes all planes. The server refuses the request
    // for a window that reaches beyond the screen, which leaves img null.
    auto img = Own(xcb_get_image_reply(x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, g->width, g->height, ~0u),
                                       nullptr));
    // Depth 24 in 32-bit pixels: the layout of Format_RGB32.
    if (!img || xcb_get_image_data_length(img.get()) < int(g->width) * g->height * 4) return s;
    // This image only borrows the reply's memory, which is freed on return; the copy below is what
    // may leave the function.
    const QImage view(xcb_get_image_data(img.get()), g->width, g->height, int(g->width) * 4, QImage::Format_RGB32);
    s.Image = view.copy();
    return s;
}

QList<XMappedWindow> MappedXWindows(const QString& Display)
{
    QList<XMappedWindow> out;
    Conn x(Display);
    if (!x.Ok()) return out;
    for (const Found& f : TopLevels(x.c)) out << XMappedWindow{f.Title, OnScreen(x.c, f.Frame), OnScreen(x.c, f.Client)};
    return out;
}

bool XWindowManagerRuns(const QString& Display)
{
    Conn x(Display);
    return x.Ok() && ManagerWindow(x.c) != 0;
}

bool CloseXWindow(const QString& Display, const QString& T)
{
    Conn x(Display);
    if (!x.Ok()) return false;
    const xcb_window_t w = FindWindow(x.c, T);
    if (!w) return false;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = Atom(x.c, "WM_PROTOCOLS");
    e.data.data32[0] = Atom(x.c, "WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window. True therefore means that the request was sent, not that the window has closed.
    xcb_send_event(x.c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(x.c);
    return true;
}

bool FocusXWindow(const QString& Display, const QString& T)
{
    Conn x(Display);
    if (!x.Ok()) return false;
    const xcb_window_t w = FindWindow(x.c, T);
    if (!w) return false;
    // If the window later stops being viewable, the focus falls back to the pointer's root rather
    // than to nothing, so keys still reach a window.
    xcb_set_input_focus(x.c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    xcb_flush(x.c);
    return true;
}

QString XWindowTitleStartingWith(const QString& Display, const QString& Start)
{
    Conn x(Display);
    if (!x.Ok()) return QString();
    for (const Found& f : TopLevels(x.c))
        if (f.Title.startsWith(Start)) return f.Title;
    return QString();
}

} // namespace testenv
#else
namespace testenv {
// Lets callers tell a build without XCB from a display where nothing was found, as the stubs below
// return the same values in both cases.
bool CanGrabXWindows() { return false; }
XWindowShot GrabXWindow(const QString&, const QString&) { return {}; }
QList<XMappedWindow> MappedXWindows(const QString&) { return {}; }
bool XWindowManagerRuns(const QString&) { return false; }
bool CloseXWindow(const QString&, const QString&) { return false; }
bool FocusXWindow(const QString&, const QString&) { return false; }
QString XWindowTitleStartingWith(const QString&, const QString&) { return QString(); }
} // namespace testenv
#endif
