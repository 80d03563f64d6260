// Opens a plug-in file and looks up its four exports.
#include "hostsim/library.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostsim {
namespace {

#ifdef _WIN32
std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = length != 0 && buffer != nullptr ? std::string(buffer, length)
                                                      : "error " + std::to_string(code);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// LoadLibrary wants backslashes in a full path; tests and users pass either.
std::string WithBackslashes(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The host takes paths as UTF-8, as the tools pass them.
std::wstring WidePath(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], length);
  return wide;
}

void* OpenFile(const std::string& path, std::string& error) {
  // A file that is not a loadable DLL must come back as an error, not as a
  // message box waiting for someone to click it.
  DWORD previousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  HMODULE module = LoadLibraryW(WidePath(WithBackslashes(path)).c_str());
  if (module == nullptr) error = path + ": " + LastErrorText();
  SetThreadErrorMode(previousMode, nullptr);
  return reinterpret_cast<void*>(module);
}

void CloseFile(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }

template <typename Fn>
bool FindExport(void* handle, const char* name, Fn& fn, std::string& error) {
  FARPROC proc = GetProcAddress(reinterpret_cast<HMODULE>(handle), name);
  if (proc == nullptr) {
    error = std::string("missing export ") + name + ": " + LastErrorText();
    return false;
  }
  // Through void(*)(void), which converts to any function type without a warning.
  fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(proc));
  return true;
}
#else
std::string LastErrorText() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

void* OpenFile(const std::string& path, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) error = LastErrorText();
  return handle;
}

void CloseFile(void* handle) { dlclose(handle); }

template <typename Fn>
bool FindExport(void* handle, const char* name, Fn& fn, std::string& error) {
  dlerror();  // clear any earlier error
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    error = std::string("missing export ") + name + ": " + LastErrorText();
    return false;
  }
  fn = reinterpret_cast<Fn>(symbol);
  return true;
}
#endif

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Open(const std::string& path, std::string& error) {
  void* handle = OpenFile(path, error);
  if (handle == nullptr) return nullptr;
  std::unique_ptr<PluginLibrary> library(new PluginLibrary());
  library->handle_ = handle;  // closed by the destructor on any failure below
  if (!FindExport(handle, VXM_GET_PLUGIN_VER_NAME, library->getPluginVer, error) ||
      !FindExport(handle, VXM_GET_PLUGIN_INFO_NAME, library->getPluginInfo, error) ||
      !FindExport(handle, VXM_INIT_NAME, library->init, error) ||
      !FindExport(handle, VXM_SHUTDOWN_NAME, library->shutdown, error)) {
    return nullptr;
  }
  return library;
}

PluginLibrary::~PluginLibrary() {
  if (handle_ != nullptr) CloseFile(handle_);
}

}  // namespace hostsim
