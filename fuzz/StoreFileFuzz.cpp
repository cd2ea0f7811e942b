// libFuzzer target: any bytes as the store file (the seeds are real stores the clock saved).
// Opening it either sets it aside as damaged, keeping its bytes, or reads it. Every value
// then reads as the type it is stored with or raises the store's error, the alarms load or
// raise one of the stream's messages, and a write either lands and reads back or raises.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "alarms/AlarmStore.h"
#include "platform/store/TRegistry.h"
#include "platform/stream/EReadError.h"
#include "platform/text/Utf8.h"
#include "settings/SettingsStore.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "StoreFileFuzz: %s\n", what);
  std::abort();
}

const std::string& Folder();

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(Folder().c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// One folder per process, in $TMPDIR (scripts/fuzz.sh points it at memory): the store and
// whatever it sets aside live there and are cleared before each input.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vd-storefuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("no temporary folder");
    return pattern;
  }();
  // Gone with the run, unless a finding ends it: then what the input left is kept. Registered
  // once the name is made, so it runs before the name is destroyed.
  static const bool removedAtExit = [] {
    return std::atexit([] {
             for (const std::string& name : Entries()) unlink((Folder() + "/" + name).c_str());
             rmdir(Folder().c_str());
           }) == 0;
  }();
  (void)removedAtExit;
  return folder;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the read raised ERegistryException; anything else escaping is a finding.
template <typename Read>
bool Raises(Read read) {
  try {
    read();
  } catch (const vd::ERegistryException&) {
    return true;
  }
  return false;
}

enum class Reader { Integer, Text, Binary };

// The reader the program uses for the value agrees with the type the store reports for it:
// it answers only for that type and raises otherwise.
void CheckValue(vd::TRegistry& store, const char* name, Reader reader) {
  int type = -1;
  int size = -1;
  // A store that cannot answer raises for every question alike; that is its designed reply.
  if (Raises([&] {
        for (const vd::TRegValue& value : store.ReadValues())
          if (vd::SameText(value.Name, name)) type = value.Type;
        size = store.GetDataSize(name);
      }))
    return;
  const bool exists = size >= 0;
  if (!exists && type != -1) Fail("a missing value has a type");
  const bool isText = type == vd::rdString || type == vd::rdExpandString;

  switch (reader) {
    case Reader::Integer:
      if (!Raises([&] { store.ReadInteger(name); }) && (type != vd::rdInteger || size != 4))
        Fail("ReadInteger of a non-number");
      break;
    case Reader::Text: {
      std::string text;
      if (Raises([&] { text = store.ReadString(name); })) break;
      if (exists && !isText) Fail("ReadString of a non-text value");
      if (text.find('\0') != std::string::npos) Fail("text with a zero byte inside");
      if (static_cast<int>(text.size()) > (exists ? size : 0)) Fail("text longer than its data");
      break;
    }
    case Reader::Binary: {
      std::string bytes;
      if (Raises([&] { bytes = store.ReadBinaryData(name); })) break;
      if (!exists || isText || type == vd::rdInteger) Fail("ReadBinaryData of a non-binary value");
      if (static_cast<int>(bytes.size()) != size) Fail("binary data of another size");
      break;
    }
  }
}

// The values the clock reads, each with the reader it uses.
struct Value {
  const char* name;
  Reader reader;
};
constexpr Value kValues[] = {{"TimeFormat", Reader::Text},   {"WinLeft", Reader::Integer},
                             {"WinTop", Reader::Integer},    {"Font", Reader::Text},
                             {"FontSize", Reader::Integer},  {"FontColor", Reader::Integer},
                             {"FontStyle", Reader::Integer}, {"Alpha", Reader::Integer},
                             {"BackColor", Reader::Integer}, {"Background", Reader::Integer},
                             {"Shadow", Reader::Integer},    {"ShadowColor", Reader::Integer},
                             {"Hidden", Reader::Integer},    {"ShadowDepth", Reader::Integer},
                             {"Alarms", Reader::Binary}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const std::string& name : Entries()) unlink((Folder() + "/" + name).c_str());
  const std::string path = Folder() + "/registry.db";
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary);
    out << input;
  }

  // No other program shares the file, so nothing is worth waiting for.
  vd::SettingsStore = std::make_unique<vd::TRegistry>(path, 0);
  vd::TRegistry& store = *vd::SettingsStore;
  const std::string& problem = store.StoreProblem();
  if (!problem.empty()) {
    // The only designed refusal of a file that can be opened: set aside, bytes untouched.
    const std::string marker = " was damaged; it was kept as ";
    const std::size_t at = problem.find(marker);
    if (at == std::string::npos) Fail(problem.c_str());
    const std::string aside = problem.substr(
        at + marker.size(), problem.find(" and a new store", at) - at - marker.size());
    if (ReadFile(aside) != input) Fail("the damaged file was not kept as it was");
    if (access(path.c_str(), F_OK) == 0) Fail("the damaged file is still in use");
  }

  store.SetRootKey(vd::HKEY_CURRENT_USER);
  store.CloseKey();
  if (store.OpenKey(vd::SettingsKey, false))
    // Three of the values per input, picked by its bytes: every lookup costs a round of file
    // locks, and checking all of them every time would halve the inputs tried.
    for (std::size_t i = 0; i < 3; ++i) {
      const Value& value =
          kValues[(size + (size > i ? data[size / (i + 2)] : 0) + 5 * i) % std::size(kValues)];
      CheckValue(store, value.name, value.reader);
    }

  vd::Talarms alarms;
  try {
    vd::LoadAlarms(&alarms);
  } catch (const vd::EReadError& e) {
    const std::string message = e.what();
    if (message != "Stream read error" && message != "Invalid property value") Fail(e.what());
  } catch (const vd::ERegistryException&) {
    // The value is of another type, or the store could not answer: both are reported.
  }

  // A write into the store as read lands and reads back, or raises. (Once the file was set
  // aside, a write starts a new store, as the store's own tests show.)
  store.CloseKey();
  if (problem.empty() && store.OpenKey(vd::SettingsKey, true)) {
    bool written = false;
    try {
      store.WriteInteger("WinLeft", 1234567);
      written = true;
    } catch (const vd::ERegistryException&) {
    }
    if (written) {
      int back = 0;
      if (Raises([&] { back = store.ReadInteger("WinLeft"); }) || back != 1234567)
        Fail("a written value does not read back");
    }
  }
  vd::SettingsStore.reset();
  return 0;
}
