#include "platform/ui/x11.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <optional>
#include <vector>

namespace tavo::ui::x11 {
namespace {

xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// The atoms the program uses, each looked up once: the program keeps one connection to the display.
struct Atoms {
  explicit Atoms(xcb_connection_t* c)
      : frameExtents(internAtom(c, "_NET_FRAME_EXTENTS")),
        workArea(internAtom(c, "_NET_WORKAREA")),
        strutPartial(internAtom(c, "_NET_WM_STRUT_PARTIAL")),
        strut(internAtom(c, "_NET_WM_STRUT")),
        state(internAtom(c, "_NET_WM_STATE")),
        maximisedVert(internAtom(c, "_NET_WM_STATE_MAXIMIZED_VERT")),
        maximisedHorz(internAtom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")),
        fullScreen(internAtom(c, "_NET_WM_STATE_FULLSCREEN")),
        supported(internAtom(c, "_NET_SUPPORTED")),
        requestFrameExtents(internAtom(c, "_NET_REQUEST_FRAME_EXTENTS")) {}
  xcb_atom_t frameExtents, workArea, strutPartial, strut, state, maximisedVert, maximisedHorz, fullScreen,
      supported, requestFrameExtents;
};

const Atoms& atoms(xcb_connection_t* c) {
  static const Atoms a(c);
  return a;
}

// The CARDINAL values of `property` on `window`, when it holds at least `least` of them.
std::optional<std::vector<uint32_t>> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                               int least) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 16), nullptr);
  std::optional<std::vector<uint32_t>> out;
  if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4 * least) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    out.emplace(v, v + xcb_get_property_value_length(r) / 4);
  }
  free(r);
  return out;
}

}  // namespace

bool connection() { return x11Connection() != nullptr; }

namespace {

// Each window's frame as the window manager last gave it, read from the server once and read again only
// after the window manager has changed it (a PropertyNotify of _NET_FRAME_EXTENTS) or the window was
// configured, reparented or unmapped: Qt sees those events before it reports the move or resize they
// bring, so the copy is never older than what the program knows of the window.
class FrameCache : public QAbstractNativeEventFilter {
 public:
  explicit FrameCache(xcb_atom_t extents) : extents_(extents) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & ~0x80) {
      case XCB_PROPERTY_NOTIFY: {
        const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
        if (p->atom == extents_) frames_.remove(p->window);
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const xcb_window_t w = static_cast<const xcb_configure_notify_event_t*>(message)->window;
        frames_.remove(w);
        // To answer a frame request a window manager may lay a stand-in frame around the window and move the
        // window inside it, telling it of that as of a managed window (openbox does): a place on no screen
        // and the size the window had when it asked. Qt would take that for where the window is. Until the
        // window manager takes the window in, the window is where the program put it, which Qt knows.
        if (asked_.contains(w)) return true;
        break;
      }
      case XCB_REPARENT_NOTIFY:
        frames_.remove(static_cast<const xcb_reparent_notify_event_t*>(message)->window);
        asked_.remove(static_cast<const xcb_reparent_notify_event_t*>(message)->window);
        break;
      case XCB_MAP_NOTIFY:
        asked_.remove(static_cast<const xcb_map_notify_event_t*>(message)->window);
        break;
      case XCB_UNMAP_NOTIFY:
        frames_.remove(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
        break;
      case XCB_DESTROY_NOTIFY:
        frames_.remove(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
        asked_.remove(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
        break;
      default:
        break;
    }
    return false;
  }
  QHash<xcb_window_t, std::optional<Extents>> frames_;
  // Windows whose frame was asked for and that the window manager has not yet taken in (reparented or
  // mapped).
  QSet<xcb_window_t> asked_;

 private:
  xcb_atom_t extents_;
};

FrameCache& frameCache(xcb_connection_t* c) {
  static FrameCache* cache = [c] {
    auto* f = new FrameCache(atoms(c).frameExtents);
    QCoreApplication::instance()->installNativeEventFilter(f);
    return f;
  }();
  return *cache;
}

}  // namespace

namespace {

// _NET_FRAME_EXTENTS of `window` as the server has it now.
std::optional<Extents> readFrameExtents(xcb_connection_t* c, xcb_window_t window) {
  const auto v = cardinals(c, window, atoms(c).frameExtents, 4);
  // left, right, top, bottom
  if (v && v->size() == 4) return Extents{int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3])};
  return std::nullopt;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Whether the running window manager lists `atom` in _NET_SUPPORTED.
bool supportedByWindowManager(xcb_connection_t* c, xcb_atom_t atom) {
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, rootOf(c), atoms(c).supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
  bool found = false;
  if (r && r->format == 32) {
    const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    found = std::find(v, v + xcb_get_property_value_length(r) / 4, atom) !=
            v + xcb_get_property_value_length(r) / 4;
  }
  free(r);
  return found;
}

}  // namespace

std::optional<Extents> frameExtents(WId window) {
  xcb_connection_t* c = x11Connection();
  if (!c) return std::nullopt;
  FrameCache& cache = frameCache(c);
  const auto id = xcb_window_t(window);
  if (const auto known = cache.frames_.constFind(id); known != cache.frames_.cend()) return *known;
  const std::optional<Extents> extents = readFrameExtents(c, id);
  cache.frames_.insert(id, extents);
  return extents;
}

std::optional<Extents> requestFrameExtents(WId window) {
  xcb_connection_t* c = x11Connection();
  if (!c || window == 0) return std::nullopt;
  // A window manager that lists the request but has never answered it in time is not asked again: each
  // window would otherwise wait the whole bound. One that has answered before and is late now is busy,
  // not deaf, and is asked again for the next window.
  static bool answeredOnce = false;
  static bool deaf = false;
  const Atoms& a = atoms(c);
  if (deaf || a.requestFrameExtents == XCB_ATOM_NONE || !supportedByWindowManager(c, a.requestFrameExtents))
    return std::nullopt;
  const auto id = xcb_window_t(window);
  // A frame left on the window from an earlier showing may be one the window manager has changed since
  // (maximised): only its answer to this request counts.
  xcb_delete_property(c, id, a.frameExtents);
  frameCache(c).asked_.insert(id);
  // Where the window is now, which Qt knows; the window manager may move it to answer (below). Only a
  // window on the root counts: one still in a frame from its last showing is the window manager's to move.
  xcb_get_geometry_reply_t* at = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr)) {
    if (tree->parent != tree->root) {
      free(at);
      at = nullptr;
    }
    free(tree);
  }
  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = id;
  request.type = a.requestFrameExtents;
  xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(c);
  // The answer is a property the window manager sets, so it is read until it is there: each read is a
  // round trip to the server, which the window manager's own change reaches first once it is made.
  const QDeadlineTimer bound(kFrameRequestWaitMs);
  std::optional<Extents> answer;
  while (!(answer = readFrameExtents(c, id)) && !bound.hasExpired()) QThread::usleep(500);
  // Put back where it was: to answer, a window manager may lay a stand-in frame around the window and move
  // and size the window inside it (openbox does). A configure asked now reaches the window manager after
  // the request, so it is done after that move, answered in time or not, and the window is mapped where Qt
  // has it. Should the geometry be Qt's already, Qt itself would send nothing.
  if (at) {
    const uint32_t values[] = {uint32_t(int32_t(at->x)), uint32_t(int32_t(at->y)), at->width, at->height};
    xcb_configure_window(
        c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
        values);
    xcb_flush(c);
    free(at);
  }
  if (answer) {
    answeredOnce = true;
    frameCache(c).frames_.insert(id, answer);
  } else {
    deaf = !answeredOnce;
    frameCache(c).frames_.remove(id);
  }
  return answer;
}

std::optional<bool> maximised(WId window) {
  xcb_connection_t* c = x11Connection();
  if (!c) return std::nullopt;
  const Atoms& a = atoms(c);
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window), a.state, XCB_ATOM_ATOM, 0, 32), nullptr);
  bool given = false;
  if (r && r->format == 32) {
    const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
      given = given || v[i] == a.maximisedVert || v[i] == a.maximisedHorz || v[i] == a.fullScreen;
  }
  free(r);
  return given;
}

QRect workArea() {
  xcb_connection_t* c = x11Connection();
  if (!c) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto v = cardinals(c, root, atoms(c).workArea, 4);
  return v ? QRect(int((*v)[0]), int((*v)[1]), int((*v)[2]), int((*v)[3])) : QRect();
}

void declareStrut(WId window, const uint32_t* partial) {
  xcb_connection_t* c = x11Connection();
  if (!c) return;
  const auto win = xcb_window_t(window);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atoms(c).strutPartial, XCB_ATOM_CARDINAL, 32, 12,
                      partial);
  // Older window managers read the whole-width form only.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atoms(c).strut, XCB_ATOM_CARDINAL, 32, 4, partial);
  xcb_flush(c);
}

}  // namespace tavo::ui::x11
