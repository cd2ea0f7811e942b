#include "alarms/AlarmStore.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "alarms/AlarmRules.h"
#include "platform/stream/TMemoryStream.h"
#include "platform/stream/TReader.h"
#include "platform/stream/TWriter.h"
#include "settings/SettingsStore.h"

namespace vd {

namespace {

// The bytes of a record besides its three strings' own: four string heads of two bytes,
// the date, the repeat kind and the armed flag.
constexpr std::size_t kRecordOverhead = 4 * 2 + 11 + 2 + 1;

// A record of empty strings, a date as a one-byte integer, the repeat kind and the flag.
constexpr std::size_t kSmallestRecord = 4 * 2 + 2 + 2 + 1;

TRegistry& Store() {
  if (!SettingsStore) throw std::logic_error("The settings store is not open");
  return *SettingsStore;
}

}  // namespace

void ReadAlarm(Talarm* alarm, TReader& reader) {
  // Each field is set as soon as its item is read: a cut record keeps what came before.
  alarm->FAlarmName = reader.ReadString();
  alarm->FSound = reader.ReadString();
  alarm->FReminder = reader.ReadString();
  alarm->FWhen = reader.ReadDate();
  alarm->FRepeat = static_cast<std::uint8_t>(reader.ReadInteger());  // the low 8 bits
  alarm->FArmed = reader.ReadBoolean();
  reader.ReadString();  // reserved
}

void WriteAlarm(const Talarm* alarm, TWriter& writer) {
  writer.WriteString(alarm->FAlarmName);
  writer.WriteString(alarm->FSound);
  writer.WriteString(alarm->FReminder);
  writer.WriteDate(alarm->FWhen);
  writer.WriteInteger(alarm->FRepeat);
  writer.WriteBoolean(alarm->FArmed);
  writer.WriteString("");  // reserved
}

namespace {

// The count, then that many records.
void ReadAlarms(TReader& reader, Talarms* collection) {
  const std::int32_t count = reader.ReadInteger();
  // The alarms of one load are made at one moment; a record cut before its time keeps the
  // new alarm's time, a minute after that moment.
  const TDateTime created = Now();
  // A damaged count cannot run away: every record takes bytes, so the reader fails once
  // they are used up. Room is made at once for as many as the bytes can hold (growing the
  // list step by step costs more than the records' own allocations).
  if (count > 0)
    collection->SetCapacity(
        collection->Count() +
        static_cast<int>(std::min<std::size_t>(count, reader.Remaining() / kSmallestRecord)));
  for (std::int32_t i = 0; i < count; ++i) ReadAlarm(NewAlarm(collection, created), reader);
}

}  // namespace

void ReadAlarmsFrom(const std::vector<std::uint8_t>& bytes, Talarms* collection) {
  TReader reader(bytes.data(), bytes.size());
  ReadAlarms(reader, collection);
}

std::vector<std::uint8_t> WriteAlarmsTo(const Talarms* collection) {
  TMemoryStream stream;
  // The size is known but for the few strings that grow as UTF-8 or take a longer length:
  // the value is built in one allocation, seldom two.
  std::size_t size = 5;
  int count = 0;
  for (int i = 0; i < collection->Count(); ++i) {
    const Talarm* alarm = collection->Items(i);
    if (alarm == collection->FAdding) continue;
    ++count;
    size +=
        kRecordOverhead + alarm->FAlarmName.size() + alarm->FSound.size() + alarm->FReminder.size();
  }
  stream.Reserve(size);
  TWriter writer(stream);
  writer.WriteInteger(count);
  for (int i = 0; i < collection->Count(); ++i)
    if (collection->Items(i) != collection->FAdding) WriteAlarm(collection->Items(i), writer);
  return stream.Release();
}

void LoadAlarms(Talarms* collection) {
  TRegistry& store = Store();
  store.SetRootKey(HKEY_CURRENT_USER);
  store.CloseKey();
  // No key or no value yet is the first run: no alarms and nothing to report. A store that
  // cannot be read raises instead (KeyExists, ValueExists): its alarms are not absent.
  if (!store.KeyExists(SettingsKey)) return;
  if (!store.OpenKey(SettingsKey, false))
    throw ERegistryUnreadable(std::string("Failed to get data for '") + AlarmsValueName + "'");
  if (!store.ValueExists(AlarmsValueName)) return;
  // One read of the whole value: its size and its bytes cannot come from two different
  // saves of another writer. A text or number value raises its type error here.
  const std::string data = store.ReadBinaryData(AlarmsValueName);
  TReader reader(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  ReadAlarms(reader, collection);
  // The key stays open; the next operation on the store closes it.
}

void SaveAlarms(Talarms* collection) {
  // Built in full first, so the store sees one write of the whole value.
  const std::vector<std::uint8_t> bytes = WriteAlarmsTo(collection);
  TRegistry& store = Store();
  store.SetRootKey(HKEY_CURRENT_USER);
  store.CloseKey();
  if (!store.OpenKey(SettingsKey, true)) return;  // the stored value stays as it was
  const std::string failed = std::string("Failed to set data for '") + AlarmsValueName + "'";
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw ERegistryException(failed);
  try {
    store.WriteBinaryData(AlarmsValueName, bytes.data(), static_cast<int>(bytes.size()));
  } catch (...) {
    store.CloseKey();
    throw;
  }
  store.CloseKey();
}

}  // namespace vd
