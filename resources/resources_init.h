#pragma once

namespace tessal {
// Registers the built-in pictures (":/tessal/<name>"). A static library's resources are
// only linked in when something calls this.
void InitResources();
}
