/*
 * Lists the monitors of an X screen and recognises the events that follow a change to them.
 * QueryMonitors tries RandR, then Xinerama, then the root window's own geometry; a source that
 * fails simply gives an empty list, which sends the query on to the next. X11MonitorWatch runs
 * this on a private connection: Open selects the change events, Changed drains what has arrived
 * and sorts it with IsMonitorChange, and the list is then asked for afresh, since no monitor data
 * is kept between calls.
 */
#include "x11/monitors.h"

#include <xcb/randr.h>
#include <xcb/xinerama.h>


#include "x11/xcb_reply.h"

namespace tessal {

namespace {

// GetMonitors exists only from RandR 1.5 on, so the extension being present is not enough: a
// server that answers 1.4 is turned down, 1.5 and 2.0 pass. A missing reply counts as too old.
bool RandR15(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  if (!ext || !ext->present) return false;
  XcbReply<xcb_randr_query_version_reply_t> v(
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  return v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5));
}

std::vector<X11Monitor> FromRandR(xcb_connection_t* c, xcb_window_t root) {
  std::vector<X11Monitor> out;
  if (!RandR15(c)) return out;
  // The last argument, 1, asks for active monitors only.
  XcbReply<xcb_randr_get_monitors_reply_t> r(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
  if (!r) return out;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
       xcb_randr_monitor_info_next(&it))
    out.push_back({it.data->x, it.data->y, it.data->width, it.data->height, it.data->primary != 0});
  return out;
}

std::vector<X11Monitor> FromXinerama(xcb_connection_t* c) {
  std::vector<X11Monitor> out;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xinerama_id);
  if (!ext || !ext->present) return out;
  XcbReply<xcb_xinerama_is_active_reply_t> active(
      xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
  if (!active || !active->state) return out;
  XcbReply<xcb_xinerama_query_screens_reply_t> r(
      xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
  if (!r) return out;
  // Xinerama has no notion of a primary monitor, so the first screen listed is marked as such.
  bool first = true;
  for (auto it = xcb_xinerama_query_screens_screen_info_iterator(r.get()); it.rem;
       xcb_xinerama_screen_info_next(&it), first = false)
    out.push_back({it.data->x_org, it.data->y_org, it.data->width, it.data->height, first});
  return out;
}

// Asks the server for the root's geometry rather than reading the connection setup, whose sizes
// date from when the connection was made. Without a reply the result is 0 x 0, which QueryMonitors
// does not add to its list.
X11Monitor WholeScreen(xcb_connection_t* c, xcb_window_t root) {
  XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
  if (!g) return {};
  return {0, 0, g->width, g->height, true};
}

}  // namespace

std::vector<X11Monitor> QueryMonitors(xcb_connection_t* c, xcb_window_t root,
                                      MonitorSource* source) {
  // On a null or broken connection `source` is left as the caller set it.
  if (!c || xcb_connection_has_error(c)) return {};
  std::vector<X11Monitor> out = FromRandR(c, root);
  MonitorSource from = MonitorSource::RandR;
  if (out.empty()) {
    out = FromXinerama(c);
    from = MonitorSource::Xinerama;
  }
  if (out.empty()) {
    const X11Monitor whole = WholeScreen(c, root);
    if (whole.width > 0 && whole.height > 0) out.push_back(whole);
    from = MonitorSource::Screen;
  }
  if (source) *source = from;
  return out;
}

void SelectMonitorChanges(xcb_connection_t* c, xcb_window_t root) {
  if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
      ext && ext->present)
    xcb_randr_select_input(c, root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
  // This replaces whatever event mask the connection had on the root: a caller that wants other
  // root events on the same connection must add their bits here.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  // Nothing here waits for a reply, so without the flush the requests could stay in the output
  // buffer and no events would come.
  xcb_flush(c);
}

bool IsMonitorChange(xcb_connection_t* c, xcb_window_t root, const xcb_generic_event_t* event) {
  // The top bit only marks events sent by another client with SendEvent; it is masked off before
  // the type is compared.
  const uint8_t type = event->response_type & 0x7f;
  if (type == XCB_CONFIGURE_NOTIFY)
    return reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == root;
  // Extension event numbers are handed out by the server, so they are counted from its first
  // event: with a base of 89, types 89 and 90 match.
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
  return ext && ext->present &&
         (type == ext->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
          type == ext->first_event + XCB_RANDR_NOTIFY);
}

std::unique_ptr<X11MonitorWatch> X11MonitorWatch::Open() {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  // A failed xcb_connect still returns an object, which has to be given to xcb_disconnect.
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<X11MonitorWatch> w(new X11MonitorWatch);
  w->c_ = c;
  w->root_ = it.data->root;
  SelectMonitorChanges(c, w->root_);
  return w;
}

X11MonitorWatch::~X11MonitorWatch() {
  if (c_) xcb_disconnect(c_);
}

int X11MonitorWatch::Fd() const { return xcb_get_file_descriptor(c_); }

bool X11MonitorWatch::Changed() {
  // The event is tested before the earlier result is consulted and the loop runs until the queue
  // is empty, so one change does not leave later events behind to wake the caller again.
  bool changed = false;
  while (XcbEvent ev{xcb_poll_for_event(c_)}) changed = IsMonitorChange(c_, root_, ev.get()) || changed;
  return changed;
}

X11Monitor X11MonitorWatch::Screen() const { return WholeScreen(c_, root_); }

}  // namespace tessal
