#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

/// Raised by TRegistry when the store refuses an operation or a value has the wrong type.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Raised when the store itself cannot be read: another program holds it locked past the
/// busy timeout, or the file cannot be opened. Unlike a missing value or one of another
/// type, this says nothing about what the store holds, so callers must not take it for
/// an empty store.
class ERegistryUnreadable : public ERegistryException {
 public:
  using ERegistryException::ERegistryException;
};

/// The roots of the key tree. The per-user store keeps only the current user's keys.
enum class HKEY : std::uint32_t { CURRENT_USER = 0x80000001u };
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::CURRENT_USER;

/// Value types as the store keeps them.
enum TRegDataType : int {
  rdUnknown = 0,
  rdString = 1,
  rdExpandString = 2,
  rdBinary = 3,
  rdInteger = 4
};

/// One value of a key as the store keeps it: the registry's type number and the bytes.
struct TRegValue {
  std::string Name;
  int Type = 0;
  std::string Data;
  bool operator==(const TRegValue&) const = default;
};

/// Keys and typed values of the per-user store, one open ("current") key at a time.
///
/// The store is one SQLite file; every write is its own transaction (or part of the one
/// that InTransaction runs), and several programs may share the file. A file deleted, moved or
/// replaced while the program runs is noticed at the next operation, which works on whatever file
/// the path names then (a write makes a new one); the open key stays open and reads as deleted if
/// the new file lacks it. Key paths are relative to HKEY_CURRENT_USER, with components joined by a
/// backslash and compared without regard to letter case.
class TRegistry {
 public:
  /// How long an operation waits for another program that holds the file locked.
  static constexpr int DefaultBusyTimeoutMs = 5000;

  /// Opens (or creates on first write) the store at `storePath`. Never throws: a store
  /// that cannot be read is set aside or left alone, and StoreProblem() says what happened.
  explicit TRegistry(std::string storePath = DefaultStorePath(),
                     int busyTimeoutMs = DefaultBusyTimeoutMs);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  /// $XDG_CONFIG_HOME/VelvetDial/registry.db, with XDG_CONFIG_HOME defaulting to ~/.config.
  static std::string DefaultStorePath();
  const std::string& StorePath() const;
  /// A user-facing sentence when the store file was damaged or unreadable at start; else empty.
  const std::string& StoreProblem() const;
  /// How long the operations from now on wait for another program that holds the file locked;
  /// answers the wait that was set before, to be put back.
  int SetBusyTimeout(int busyTimeoutMs);

  HKEY RootKey() const;
  /// Selects the root; a change of root closes the open key.
  void SetRootKey(HKEY root);
  /// Closes the current key if there is one.
  void CloseKey();
  /// A leading backslash starts at the root, any other path at the current key (or the root).
  /// With canCreate, creates the key and every missing key above it. Fails only by its result,
  /// which does not tell a missing key from a store that could not be read: KeyExists does.
  bool OpenKey(std::string_view key, bool canCreate);
  /// Whether the key is there; raises ERegistryUnreadable when the store cannot be read
  /// (locked by another program, unreadable, damaged while running).
  bool KeyExists(std::string_view key);
  /// Removes the key with every key and value below it; false when it was not there or
  /// the store refused.
  bool DeleteKey(std::string_view key);

  /// Value queries raise ERegistryUnreadable ("Failed to get data for '%s'") when the store
  /// cannot be read.
  bool ValueExists(std::string_view name);
  /// Size in bytes of the value's data (text with its terminating zero), -1 when there is
  /// no such value.
  int GetDataSize(std::string_view name);
  /// False when there was no such value or the store refused.
  bool DeleteValue(std::string_view name);

  /// REG_DWORD as a signed number; raises when missing or of another type.
  int ReadInteger(std::string_view name);
  bool ReadBool(std::string_view name);
  /// REG_SZ / REG_EXPAND_SZ text; empty when missing; raises for another type.
  std::string ReadString(std::string_view name);
  /// Copies the data into `buffer`; raises "Invalid data type for '%s'" for text or number
  /// values or data larger than `bufSize`, "Failed to get data for '%s'" when the store refuses.
  int ReadBinaryData(std::string_view name, void* buffer, int bufSize);
  /// The whole data of a binary value in one read, so no other writer can change it between
  /// its size and its bytes; raises as ReadBinaryData does.
  std::string ReadBinaryData(std::string_view name);

  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, int value);
  void WriteBool(std::string_view name, bool value);
  /// Stores REG_BINARY; raises "Failed to set data for '%s'" when the store refuses.
  void WriteBinaryData(std::string_view name, const void* buffer, int bufSize);

  /// Every value of the open key (or the root), in the order they were first written;
  /// raises ERegistryUnreadable when the store cannot be read.
  std::vector<TRegValue> ReadValues();
  /// Stores the bytes under any type number, as they are (types this program does not use
  /// included); raises "Failed to set data for '%s'" when the store refuses.
  void WriteValue(std::string_view name, int type, std::string_view data);

  /// Runs `body` as one transaction: every write in it is kept, or none is when `body`
  /// raises, a write in it failed, or the store refuses (ERegistryException). Other
  /// programs wait for it as for any write and see nothing of it until it ends. Reads in
  /// `body` see its writes. Inside another InTransaction it is part of that one.
  void InTransaction(const std::function<void()>& body);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace vd
