#pragma once

#include <cstdint>
#include <functional>

namespace vd {

/// How many of SQLite's requests for memory the system (or a test) has refused since the
/// program started. SQLite answers "out of memory" also for a file whose records claim more
/// than it takes at all, without asking for the memory: a count that did not move tells such
/// a damaged file from a passing shortage.
std::uint64_t SqliteRefusedAllocations();

/// Tests make SQLite's requests for memory fail: `refuse` gets each request's size and says
/// whether to refuse it. Empty: every request goes to the system.
void SetSqliteAllocationFault(std::function<bool(int bytes)> refuse);

}  // namespace vd
