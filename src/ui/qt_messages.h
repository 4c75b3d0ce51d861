#pragma once
// The toolkit's own warnings reach standard error once each: a warning that comes from
// every frame (a paint that cannot start, say) would otherwise fill a session's log
// over a night. Debug and info messages are dropped.

namespace tessal {

// Installs the handler for the whole process; `program` prefixes each line.
void InstallQtMessageOnce(const char* program);

}  // namespace tessal
