#include "platform/store/SqliteMemory.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <sqlite3.h>

namespace vd {

namespace {

sqlite3_mem_methods gSystem;
std::atomic<std::uint64_t> gRefused{0};
std::mutex gFaultLock;
std::function<bool(int)> gFault;

bool Refused(int bytes) {
  {
    const std::lock_guard<std::mutex> hold(gFaultLock);
    if (!gFault || !gFault(bytes)) return false;
  }
  gRefused.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void* Malloc(int bytes) {
  if (Refused(bytes)) return nullptr;
  void* memory = gSystem.xMalloc(bytes);
  if (!memory) gRefused.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

void* Realloc(void* old, int bytes) {
  if (Refused(bytes)) return nullptr;
  void* memory = gSystem.xRealloc(old, bytes);
  if (!memory) gRefused.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

// SQLite takes its allocator only before its first use: the counting one is put in place
// as the program loads, when nothing has used SQLite yet.
[[maybe_unused]] const bool gCounting = [] {
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &gSystem) != SQLITE_OK) return false;
  sqlite3_mem_methods counting = gSystem;
  counting.xMalloc = Malloc;
  counting.xRealloc = Realloc;
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK;
}();

}  // namespace

std::uint64_t SqliteRefusedAllocations() {
  return gRefused.load(std::memory_order_relaxed);
}

void SetSqliteAllocationFault(std::function<bool(int bytes)> refuse) {
  const std::lock_guard<std::mutex> hold(gFaultLock);
  gFault = std::move(refuse);
}

}  // namespace vd
