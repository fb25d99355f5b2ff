#include "x_window_grab.h"
#include <QSet>

namespace testenv {

int DistinctColours(const QImage& Image)
{
    QSet<QRgb> seen;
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

struct Conn {
    explicit Conn(const QString& Display) : c(xcb_connect(Display.toLocal8Bit().constData(), nullptr)) {}
    // A round trip first: what was sent has been carried out by the server before
    // the connection goes, and nothing of it can be lost with the closing.
    ~Conn()
    {
        if (Ok()) std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }
    bool Ok() const { return c && !xcb_connection_has_error(c); }
    xcb_connection_t* c;
};

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> Own(T* P) { return Reply<T>(P, &std::free); }

xcb_atom_t Atom(xcb_connection_t* C, const char* Name)
{
    auto r = Own(xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(strlen(Name)), Name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString Title(xcb_connection_t* C, xcb_window_t W, xcb_atom_t Prop)
{
    auto r = Own(xcb_get_property_reply(C, xcb_get_property(C, 0, W, Prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!r || r->format != 8) return QString();
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r.get())),
                             xcb_get_property_value_length(r.get()));
}

// The first viewable top-level window whose title passes Match; 0 when there is none.
template <class M> xcb_window_t FindWindowWhere(xcb_connection_t* C, M Match, QString* Found = nullptr)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
    const xcb_atom_t netName = Atom(C, "_NET_WM_NAME");
    auto tree = Own(xcb_query_tree_reply(C, xcb_query_tree(C, root), nullptr));
    if (!tree) return 0;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attr = Own(xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, kids[i]), nullptr));
        if (!attr || attr->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        for (const QString& t : {Title(C, kids[i], netName), Title(C, kids[i], XCB_ATOM_WM_NAME)})
            if (!t.isEmpty() && Match(t)) {
                if (Found) *Found = t;
                return kids[i];
            }
    }
    return 0;
}

// The viewable top-level window titled T; 0 when there is none.
xcb_window_t FindWindow(xcb_connection_t* C, const QString& T)
{
    return FindWindowWhere(C, [&T](const QString& Title) { return Title == T; });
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
    s.Found = true;
    s.Rect = QRect(g->x, g->y, g->width, g->height);
    auto img = Own(xcb_get_image_reply(x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, g->width, g->height, ~0u),
                                       nullptr));
    // Depth 24 in 32-bit pixels: the layout of Format_RGB32.
    if (!img || xcb_get_image_data_length(img.get()) < int(g->width) * g->height * 4) return s;
    const QImage view(xcb_get_image_data(img.get()), g->width, g->height, int(g->width) * 4, QImage::Format_RGB32);
    s.Image = view.copy();
    return s;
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
    xcb_set_input_focus(x.c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    xcb_flush(x.c);
    return true;
}

QString XWindowTitleStartingWith(const QString& Display, const QString& Start)
{
    Conn x(Display);
    if (!x.Ok()) return QString();
    QString t;
    FindWindowWhere(x.c, [&Start](const QString& Title) { return Title.startsWith(Start); }, &t);
    return t;
}

} // namespace testenv
#else
namespace testenv {
bool CanGrabXWindows() { return false; }
XWindowShot GrabXWindow(const QString&, const QString&) { return {}; }
bool CloseXWindow(const QString&, const QString&) { return false; }
bool FocusXWindow(const QString&, const QString&) { return false; }
QString XWindowTitleStartingWith(const QString&, const QString&) { return QString(); }
} // namespace testenv
#endif
