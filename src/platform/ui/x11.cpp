#include "platform/ui/x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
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
        strut(internAtom(c, "_NET_WM_STRUT")) {}
  xcb_atom_t frameExtents, workArea, strutPartial, strut;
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

std::optional<Extents> frameExtents(WId window) {
  xcb_connection_t* c = x11Connection();
  if (!c) return std::nullopt;
  const auto v = cardinals(c, xcb_window_t(window), atoms(c).frameExtents, 4);
  if (!v || v->size() != 4) return std::nullopt;
  // left, right, top, bottom
  return Extents{int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3])};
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
