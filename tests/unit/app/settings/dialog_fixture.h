/*
 * Open builds and loads a real dialog over test doubles, and Selected and Writes then turn its
 * pixels and its saves into plain values to compare.
 */
#pragma once
// The settings dialog on the offscreen platform with its platform doubles, and the
// settings file's writes as text, for the dialog's unit tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QtGui/QImage>
#include <QtWidgets/QLabel>

#include "app/settings/settings_dialog.h"
#include "core/text/cp932.h"
#include "ui/event_pump.h"
#include "doubles/fake_file_chooser.h"
#include "doubles/fake_pointer_query.h"
#include "doubles/fake_rect_animator.h"
#include "doubles/fake_shell_open.h"
#include "doubles/startup_fixture.h"

namespace tessal {

// Keys and values go from code page 932 to UTF-8 to match the tests' literals; a value's leading
// space stays, as in "BGM区分= 1".
inline std::vector<std::string> Writes(const test::FakeProfile& p) {
  std::vector<std::string> out;
  for (const auto& w : p.writes) out.push_back(Cp932ToUtf8(w.key) + "=" + Cp932ToUtf8(w.value));
  return out;
}

struct DialogFixture {
  test::StartupFixture start;
  test::FakePointer pointer;
  test::FakeRects rects;
  test::FakeAnimator animator;
  test::FakeFiles files;
  test::FakeShell shell;
  EventPump pump;
  // Declared last, so it is destroyed before the doubles and the pump handed to it.
  std::unique_ptr<TessalP> dialog;

  TessalP& Open(const SettingsRecord& s) {
    // Set first, since the dialog fills its controls from this record.
    start.b.Settings() = s;
    dialog = std::make_unique<TessalP>(start.b, DialogPlatform{pointer, rects, animator, files, shell, pump});
    dialog->Load();
    return *dialog;
  }
  // Judged from the pictures shown, not the settings: the mark's index, -1 for none, -2 for
  // several.
  int Selected() const {
    int selected = -1, count = 0;
    for (int i = 0; i < 3; ++i) {
      // QImage equality also compares the pixel format, hence the conversion.
      const QImage shown = dialog->Img_BGM[i]->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
      if (shown == dialog->Img_Opt[1]) {
        selected = i;
        ++count;
      } else {
        EXPECT_EQ(shown, dialog->Img_Opt[0]) << i;
      }
    }
    return count > 1 ? -2 : selected;
  }
};

}  // namespace tessal
