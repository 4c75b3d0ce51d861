// The dialog's caption in WM_NAME, which window managers without _NET_WM_NAME read, is
// the real caption in every locale: under LANG=C Qt can only store it as Latin-1.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "support/e2e.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

// Starts the settings dialog once per locale, waits for its window by caption, then reads WM_NAME
// back and checks how it is encoded. Read turns the type atom into its name, so the test compares
// text.
struct Property {
  std::string type;
  std::string value;
};

Property Read(XClient& x, xcb_window_t w, xcb_atom_t name) {
  Property p;
  // The length counts 32-bit units, so up to 4096 bytes come back.
  auto* r = xcb_get_property_reply(x.C(), xcb_get_property(x.C(), 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
  if (!r) return p;
  p.value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                 static_cast<size_t>(xcb_get_property_value_length(r)));
  // An absent property has type None, which has no name: n is then null and the type stays empty.
  auto* n = xcb_get_atom_name_reply(x.C(), xcb_get_atom_name(x.C(), r->type), nullptr);
  if (n) p.type.assign(xcb_get_atom_name_name(n), static_cast<size_t>(xcb_get_atom_name_name_length(n)));
  std::free(n);
  std::free(r);
  return p;
}

TEST(SettingsDialogName, WmNameHoldsTheCaptionUnderEveryLocale) {
  if (!HaveDisplay()) GTEST_SKIP() << "no X display";
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    TessalCopy copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANG", locale);
    // LC_ALL outranks LANG, so an inherited value would otherwise win.
    env.insert("LC_ALL", locale);
    Child dialog(copy.Exe(), {"/c"}, env);
    const unsigned long window = WaitForWindow(QStringLiteral("Tessalの設定"), 20000);
    ASSERT_NE(window, 0u) << dialog.StdErr().toStdString();
    XClient x;
    const Property name = Read(x, static_cast<xcb_window_t>(window), XCB_ATOM_WM_NAME);
    // Compound text has its own encoding, so only its type is checked; STRING, which is Latin-1,
    // fails.
    if (name.type == "UTF8_STRING") EXPECT_EQ(name.value, "Tessalの設定");
    else EXPECT_EQ(name.type, "COMPOUND_TEXT") << name.value;
  }
}

}  // namespace
}  // namespace tessal::e2e
