#pragma once
// StartupFixture: a TessalB on the platform doubles, all logging into one log.

#include "core/settings/settings_file.h"
#include "core/startup/mode_dispatch.h"
#include "doubles/fake_cursor.h"
#include "doubles/fake_instance.h"
#include "doubles/fake_mode_windows.h"
#include "doubles/fake_process.h"
#include "doubles/fake_profile.h"
#include "doubles/fake_system_parameters.h"
#include "doubles/fake_window_finder.h"
#include "doubles/log.h"

namespace tessal::test {

// A TessalB on doubles.
struct StartupFixture {
  Log log;
  FakeWindows windows{log};
  FakeSystem system{log};
  FakeCursor cursor{log};
  FakeProfile profile{log};
  FakeProcess process{log};
  FakeModes modes{log};
  FakeInstance instance{log};
  TessalB b{{windows, system, cursor, profile, process}};

  // Runs DispatchMode; the exit status when it ended the process, -1 when it returned.
  int RunMain() {
    try {
      DispatchMode(b, modes);
      return -1;
    } catch (const Ended& e) {
      return e.status;
    }
  }
};

}  // namespace tessal::test
