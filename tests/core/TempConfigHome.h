#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace vd::test {

/// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (FOld)
      setenv(FName.c_str(), FOld->c_str(), 1);
    else
      unsetenv(FName.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

/// A fresh, empty folder named by an environment variable for one test, removed with
/// everything in it afterwards.
class TempEnvFolder {
 public:
  TempEnvFolder(const char* variable, const char* prefix)
      : FPath(MakeFolder(prefix)), FEnv(variable, FPath) {}
  ~TempEnvFolder() {
    std::error_code ignored;
    // A test may have taken permissions away; give them back so the tree can go.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(FPath, ignored);
  }
  TempEnvFolder(const TempEnvFolder&) = delete;
  TempEnvFolder& operator=(const TempEnvFolder&) = delete;

  const std::string& Path() const { return FPath; }

 private:
  static std::string MakeFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
  std::string FPath;
  ScopedEnv FEnv;
};

/// A fresh, empty XDG_CONFIG_HOME for one test.
class TempConfigHome : public TempEnvFolder {
 public:
  TempConfigHome() : TempEnvFolder("XDG_CONFIG_HOME", "vd-config") {}
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline unsigned PermissionBits(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

}  // namespace vd::test
