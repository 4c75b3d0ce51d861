/*
 * Searches a display's window tree for a title and raises the window found. Connect opens one
 * connection lazily and both public operations go through it, so the two cached atoms are valid
 * whenever a search runs. FindByTitle walks the tree from the screen roots and yields a window id,
 * 0 meaning none, which BringToFront then takes. BringToFront first confirms that the id still
 * exists, since a window can vanish between the two calls.
 */
#include "x11/window_finder.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/text/cp932.h"
#include "x11/xcb_reply.h"

namespace tessal {

namespace {

uint32_t InternAtom(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
  XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
  return r ? r->atom : 0;
}

// Latin-1 codes equal the first 256 Unicode code points, so two bytes are enough for any input.
// For example 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The view points into the reply, so the reply must outlive it. A value longer than kTitleWords
// (256 units, 1024 bytes) leaves bytes_after nonzero and yields an empty view rather than a cut
// title.
std::string_view PropertyText(const xcb_get_property_reply_t* r) {
  if (!r || r->format != 8 || r->bytes_after != 0) return {};
  return {static_cast<const char*>(xcb_get_property_value(r)),
          static_cast<size_t>(xcb_get_property_value_length(r))};
}

// Longest title compared, in 32-bit units: longer titles cannot equal ours anyway.
constexpr uint32_t kTitleWords = 256;

}  // namespace

X11WindowFinder::X11WindowFinder(const char* display)
    : display_(display ? display : ""), hasDisplayName_(display != nullptr) {}

X11WindowFinder::~X11WindowFinder() {
  if (c_) xcb_disconnect(c_);
}

bool X11WindowFinder::Connect() {
  // One attempt only: a failed connection is remembered, and later calls return false at once.
  if (triedConnect_) return c_ != nullptr;
  triedConnect_ = true;
  const char* name = hasDisplayName_ ? display_.c_str() : nullptr;
  if (!hasDisplayName_) {
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env) return false;
  }
  // xcb_connect reports failure through an error state on the object it returns, and even a failed
  // connection has to be disconnected to free it. c_ is set only after that check, so a non-null
  // c_ means the connection did open.
  xcb_connection_t* c = xcb_connect(name, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return false;
  }
  c_ = c;
  netWmName_ = InternAtom(c_, "_NET_WM_NAME");
  utf8String_ = InternAtom(c_, "UTF8_STRING");
  return true;
}

uint32_t X11WindowFinder::FindWindowA(std::string_view captionCp932) {
  return FindByTitle(Cp932ToUtf8(captionCp932));
}

uint32_t X11WindowFinder::FindByTitle(std::string_view title) {
  if (!Connect() || xcb_connection_has_error(c_)) return 0;

  std::vector<xcb_window_t> level;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c_)); it.rem; xcb_screen_next(&it))
    level.push_back(it.data->root);
  bool roots = true;

  // Breadth first, one level at a time with all requests of a level in flight together,
  // so the walk costs one round trip per tree level rather than per window.
  while (!level.empty()) {
    std::vector<xcb_query_tree_cookie_t> trees;
    std::vector<xcb_get_property_cookie_t> netNames, names;
    trees.reserve(level.size());
    for (const xcb_window_t w : level) {
      trees.push_back(xcb_query_tree(c_, w));
      // Roots are only starting points and their titles are not asked for. On that first pass
      // netNames and names stay empty, which is why the reply loop must skip roots before indexing
      // them; on later passes index i means the same window in all four vectors.
      if (!roots) {
        netNames.push_back(xcb_get_property(c_, 0, w, netWmName_, utf8String_, 0, kTitleWords));
        names.push_back(xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                         kTitleWords));
      }
    }
    uint32_t found = 0;
    std::vector<xcb_window_t> next;
    for (size_t i = 0; i < level.size(); ++i) {
      // Every reply is collected, even after a hit, so none is left queued.
      XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, trees[i], nullptr));
      if (tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        next.insert(next.end(), kids, kids + xcb_query_tree_children_length(tree.get()));
      }
      if (roots) continue;
      XcbReply<xcb_get_property_reply_t> net(xcb_get_property_reply(c_, netNames[i], nullptr));
      XcbReply<xcb_get_property_reply_t> plain(xcb_get_property_reply(c_, names[i], nullptr));
      if (found) continue;
      // A non-empty UTF-8 _NET_WM_NAME decides alone: if it differs from the title, WM_NAME is not
      // consulted. A property of another type comes back with no value and falls through to
      // WM_NAME.
      if (net && net->type == utf8String_ && net->value_len > 0) {
        if (PropertyText(net.get()) == title) found = level[i];
        continue;
      }
      if (!plain || plain->value_len == 0) continue;
      const std::string_view text = PropertyText(plain.get());
      // STRING is Latin-1; UTF8_STRING and the ASCII part of COMPOUND_TEXT compare as
      // they are.
      if ((plain->type == XCB_ATOM_STRING ? Latin1ToUtf8(text) : std::string(text)) == title)
        found = level[i];
    }
    // Returning only after the loop lets the whole level's replies be read first. The shallowest
    // match wins, and within a level the first in order.
    if (found) return found;
    level.swap(next);
    roots = false;
  }
  return 0;
}

bool X11WindowFinder::BringToFront(uint32_t window) {
  if (window == 0 || !Connect() || xcb_connection_has_error(c_)) return false;
  // This one reply proves the window exists and names its root, which is needed on displays with
  // several screens.
  XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
  if (!tree) return false;  // gone meanwhile
  const xcb_window_t root = tree->root;
  xcb_map_window(c_, window);

  // A window manager names its check window on the root (and on that window itself).
  const uint32_t check = InternAtom(c_, "_NET_SUPPORTING_WM_CHECK");
  XcbReply<xcb_get_property_reply_t> wm(xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  const bool managed = wm && wm->format == 32 && xcb_get_property_value_length(wm.get()) == 4;
  if (managed) {
    // Zero-initialised because the remaining data fields are sent too.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = InternAtom(c_, "_NET_ACTIVE_WINDOW");
    e.data.data32[0] = 2;  // source: a pager, so focus-stealing prevention lets it through
    e.data.data32[1] = XCB_CURRENT_TIME;
    // The event goes to the root with the substructure masks because that is where a window
    // manager listens for such requests.
    xcb_send_event(c_, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
  } else {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Viewable after the map above (a top-level window's parent is the root).
    const xcb_void_cookie_t focus = xcb_set_input_focus_checked(c_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    // The check waits for the server's verdict, so a refused focus request is returned as false.
    if (xcb_generic_error_t* err = xcb_request_check(c_, focus)) {
      std::free(err);
      return false;
    }
  }
  // Asking for any reply flushes the queued requests and waits until the server has processed
  // them. True therefore means the server took them, not that a window manager has acted.
  XcbReply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  return sync != nullptr;
}

}  // namespace tessal
