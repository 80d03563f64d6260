// The stand-in host: fills the function tables, keeps the registered formats
// and runs exports through the plug-in's writers.
#include "hostsim/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace hostsim {
namespace {

// The host that is loading or exporting; the table functions carry no context.
// It stays set after Load or an export, so tests may call the tables directly,
// and is cleared when that Host is destroyed.
Host* g_active = nullptr;

// Every Host alive, so that Load can tell a library another one has loaded.
// Never destroyed: a Host kept in a static may outlive any other static.
std::vector<const Host*>& LiveHosts() {
  static auto* hosts = new std::vector<const Host*>();
  return *hosts;
}

// The stand-in for empty pending data.
const unsigned char g_emptyData[1] = {0};

int32_t ClampedCount(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

// Animation data the host keeps for an export.  The raw animation the export
// was handed outlives it, so that is referred to; anything else the plug-in
// passes may go away and is copied.  The animation is then held once however
// often the plug-in passes it back.
struct HeldData {
  std::vector<uint8_t> copy;
  const uint8_t* data = nullptr;
  size_t size = 0;

  HeldData(const void* bytes, size_t byteCount, const uint8_t* given, size_t givenSize) {
    data = static_cast<const uint8_t*>(bytes);
    size = byteCount;
    if (data == given && size == givenSize) return;
    copy.assign(data, data + size);
    data = copy.data();
  }
};

}  // namespace

// Everything that lives for one export.  Between exports the Host holds an
// idle state (active == false), so table calls made outside an export still
// behave, and their allocations go away at the next export.
struct Host::ExportState {
  bool active = false;
  int32_t formatHandle = -1;
  ExportContext context;
  const host_model::ModelDesc* model = nullptr;  // null during ExportAnim

  std::vector<std::unique_ptr<unsigned char[]>> arena;  // Alloc's blocks
  const uint8_t* givenAnim = nullptr;                   // the writer's HostAnim data
  size_t givenAnimSize = 0;
  std::optional<HeldData> pending;  // SetPendingAnimData's

  struct LoadedAnim {
    std::optional<HeldData> raw;
    host_model::AnimDesc desc;        // decoded only where the poses cannot be read in place
    const Matrix43* poses = nullptr;  // in raw or in desc
    HostAnim record{};
  };
  std::vector<std::unique_ptr<LoadedAnim>> anims;  // LoadAnimFromData's answers

  // GetFlatModel's records, built on the first call.
  std::optional<FlatModel> flat;
  HostModel emptyFlat{};  // answered for a model object that is not this export's

  HostModel* FlatRecords() {
    if (!flat) flat = BuildFlatModel(*model);
    return &flat->records;
  }
};

// The table functions.  They never throw: an exception cannot cross the
// plug-in's frames, so one would end the process here (noexcept).  Each body
// that allocates runs in Guarded, which turns memory running out into the
// function's answer for failure and notes it in Host::outOfMemory.
struct HostCallbacks {
  using ExportState = Host::ExportState;

  static void NoteOutOfMemory() noexcept {
    if (g_active != nullptr) g_active->outOfMemory = true;
  }

  template <typename Result, typename Body>
  static Result Guarded(Result failed, Body&& body) noexcept {
    try {
      return body();
    } catch (...) {  // std::bad_alloc or std::length_error: a size too large
      NoteOutOfMemory();
      return failed;
    }
  }

  template <typename Body>
  static void Guarded(Body&& body) noexcept {
    try {
      body();
    } catch (...) {
      NoteOutOfMemory();
    }
  }

  // The active host with the call recorded, or null.
  static Host* Active(const char* call) noexcept {
    Guarded([&] {
      if (g_active != nullptr) g_active->calls.emplace_back(call);
    });
    return g_active;
  }

  static void Begin(Host& host, int32_t formatHandle, const ExportContext& context,
                    const host_model::ModelDesc* model) {
    host.calls.clear();
    host.lastLoadedAnimName.clear();
    host.lastFlatModelFlags = 0;
    auto state = std::make_unique<ExportState>();
    state->active = true;
    state->formatHandle = formatHandle;
    state->context = context;
    state->model = model;
    host.export_ = std::move(state);
    g_active = &host;
  }

  static void End(Host& host) { host.export_ = std::make_unique<ExportState>(); }

  // HostMathApi

  static void VXM_CALL InvertMatrix(const Matrix43* source, Matrix43* destination) noexcept {
    Guarded([&] {
      Active("InvertMatrix");
      if (source == nullptr || destination == nullptr) return;
      const Matrix43 copy = *source;
      *destination = host_model::InvertAffine(copy);
    });
  }

  static void VXM_CALL MultiplyMatrix(const Matrix43* first, const Matrix43* second,
                                      Matrix43* destination) noexcept {
    Guarded([&] {
      Active("MultiplyMatrix");
      if (first == nullptr || second == nullptr || destination == nullptr) return;
      const Matrix43 a = *first, b = *second;
      *destination = host_model::MultiplyAffine(a, b);
    });
  }

  // HostPluginApi

  static int32_t VXM_CALL RegisterFormat(const char* displayName, const char* extension) noexcept {
    return Guarded(-1, [&] {
      Host* host = Active("RegisterFormat");
      if (host == nullptr) return -1;
      RegisteredFormat format;
      format.handle =
          host->registerFormatAnswer.value_or(static_cast<int32_t>(host->formats.size()));
      format.displayName = displayName != nullptr ? displayName : "";
      format.extension = extension != nullptr ? extension : "";
      host->formats.push_back(std::move(format));
      return host->formats.back().handle;
    });
  }

  // The most recently registered usable format with this handle.
  static RegisteredFormat* FormatByHandle(Host& host, int32_t handle) {
    if (handle < 0) return nullptr;
    for (auto it = host.formats.rbegin(); it != host.formats.rend(); ++it) {
      if (it->handle == handle) return &*it;
    }
    return nullptr;
  }

  // 1 when the format exists, 0 otherwise.
  template <typename Writer>
  static int32_t AttachWriter(const char* call, int32_t handle, Writer RegisteredFormat::*slot,
                              Writer writer) {
    Host* host = Active(call);
    RegisteredFormat* format = host != nullptr ? FormatByHandle(*host, handle) : nullptr;
    if (format == nullptr) return 0;
    format->*slot = writer;
    return 1;
  }

  static int32_t VXM_CALL SetModelWriter(int32_t handle, ModelWriterFn writer) noexcept {
    return Guarded(0, [&] {
      return AttachWriter("SetModelWriter", handle, &RegisteredFormat::modelWriter, writer);
    });
  }

  static int32_t VXM_CALL SetAnimWriter(int32_t handle, AnimWriterFn writer) noexcept {
    return Guarded(0, [&] {
      return AttachWriter("SetAnimWriter", handle, &RegisteredFormat::animWriter, writer);
    });
  }

  // The stream handle is the export's TextSink.  Not listed in `calls`.
  static int32_t VXM_CALL WriteText(void* stream, const char* text, int32_t flag) noexcept {
    if (stream == nullptr || text == nullptr) return 0;
    return Guarded(0, [&] {
      static_cast<TextSink*>(stream)->Write(text, flag);
      return 1;
    });
  }

  // HostExportApi

  // The plug-in relies on Alloc never answering null, so out of memory the
  // host ends the process.
  static void* VXM_CALL Alloc(int32_t byteCount) noexcept {
    Host* host = Active("Alloc");
    if (host == nullptr) return nullptr;  // no host at all: nowhere to allocate from
    void* pointer = Guarded(static_cast<void*>(nullptr), [&]() -> void* {
      const size_t size = byteCount > 0 ? static_cast<size_t>(byteCount) : 16;
      std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]());
      if (!block) return nullptr;
      void* allocated = block.get();
      host->export_->arena.push_back(std::move(block));
      return allocated;
    });
    if (pointer == nullptr) {
      std::fprintf(stderr, "hostsim: Alloc(%ld) is out of memory\n", static_cast<long>(byteCount));
      std::abort();
    }
    return pointer;
  }

  static HostAnim* VXM_CALL LoadAnimFromData(const char* name, const void* data,
                                             int32_t byteCount) noexcept {
    return Guarded(static_cast<HostAnim*>(nullptr), [&]() -> HostAnim* {
      Host* host = Active("LoadAnimFromData");
      if (host == nullptr) return nullptr;
      host->lastLoadedAnimName = name != nullptr ? name : "";
      if (byteCount < 0) return nullptr;
      const auto size = static_cast<size_t>(byteCount);
      std::optional<host_model::AnimDesc> counts =
          host_model::DecodeAnim(data, size, /*withPoses=*/false);
      if (!counts) return nullptr;
      ExportState& state = *host->export_;
      auto loaded = std::make_unique<ExportState::LoadedAnim>();
      loaded->raw.emplace(data, size, state.givenAnim, state.givenAnimSize);
      loaded->desc = std::move(*counts);
      loaded->poses = host_model::PosesInPlace(loaded->raw->data, size);
      if (loaded->poses == nullptr && loaded->desc.frameCount > 0 && loaded->desc.boneCount > 0) {
        loaded->desc = std::move(*host_model::DecodeAnim(data, size));
        loaded->poses = loaded->desc.poses.data();
      }
      loaded->record.rawData = loaded->raw->data;
      loaded->record.rawByteCount = byteCount;
      HostAnim* record = &loaded->record;
      host->export_->anims.push_back(std::move(loaded));
      return record;
    });
  }

  static bool VXM_CALL IsExportingModel() noexcept {
    return Guarded(false, [&] {
      Host* host = Active("IsExportingModel");
      return host != nullptr && host->export_->active && host->export_->context.exportingModel;
    });
  }

  static int32_t VXM_CALL ModelExportFormat() noexcept {
    return Guarded(-1, [&] {
      Host* host = Active("ModelExportFormat");
      if (host == nullptr || !host->export_->active) return -1;
      const ExportState& state = *host->export_;
      return state.context.modelFormat.value_or(state.formatHandle);
    });
  }

  // `model` is the object handed to the model writer: the export's state.
  static HostModel* VXM_CALL GetFlatModel(void* model, uint32_t flags) noexcept {
    return Guarded(static_cast<HostModel*>(nullptr), [&]() -> HostModel* {
      static HostModel noHost{};
      Host* host = Active("GetFlatModel");
      if (host == nullptr) {
        noHost = HostModel{};
        return &noHost;
      }
      host->lastFlatModelFlags = flags;
      ExportState& state = *host->export_;
      if (model != &state || state.model == nullptr) {
        state.emptyFlat = HostModel{};
        return &state.emptyFlat;
      }
      return state.FlatRecords();
    });
  }

  static Matrix43* ScriptedAnimMatrices(AnimMatricesAnswer& answer, int32_t* frameCount,
                                        int32_t* spare, int32_t* boneCount) {
    static Matrix43 noPose;
    if (frameCount != nullptr) *frameCount = answer.frameCount;
    if (spare != nullptr) *spare = answer.spare;
    if (boneCount != nullptr) *boneCount = answer.boneCount;
    if (!answer.poses) return nullptr;
    return answer.poses->empty() ? &noPose : answer.poses->data();
  }

  static Matrix43* VXM_CALL GetAnimMatrices(HostAnim* anim, int32_t* frameCount, int32_t* spare,
                                            int32_t* boneCount, int32_t flag) noexcept {
    return Guarded(static_cast<Matrix43*>(nullptr), [&]() -> Matrix43* {
      Host* host = Active("GetAnimMatrices");
      ExportState::LoadedAnim* found = nullptr;
      if (host != nullptr && anim != nullptr) {
        for (auto& loaded : host->export_->anims) {
          if (&loaded->record == anim) found = loaded.get();
        }
      }
      if (found != nullptr && host->export_->context.animMatrices) {
        return ScriptedAnimMatrices(*host->export_->context.animMatrices, frameCount, spare,
                                    boneCount);
      }
      if (frameCount != nullptr) *frameCount = found != nullptr ? found->desc.frameCount : 0;
      if (boneCount != nullptr) *boneCount = found != nullptr ? found->desc.boneCount : 0;
      if (spare != nullptr) *spare = found != nullptr ? flag : 0;
      if (found == nullptr || found->poses == nullptr) return nullptr;
      // The table hands out writable matrices; writers only read them.
      return const_cast<Matrix43*>(found->poses);
    });
  }

  static void VXM_CALL PrintLog(const char* text) noexcept {
    Guarded([&] {
      Host* host = Active("PrintLog");
      if (host == nullptr) return;
      host->log.emplace_back(text != nullptr ? text : "");
      if (host->onLog) host->onLog(host->log.back());
    });
  }

  static bool VXM_CALL SetPendingAnimData(const void* data, int32_t byteCount) noexcept {
    return Guarded(false, [&] {
      Host* host = Active("SetPendingAnimData");
      if (host == nullptr || data == nullptr || byteCount < 0) return false;
      ExportState& state = *host->export_;
      state.pending.emplace(data, static_cast<size_t>(byteCount), state.givenAnim,
                            state.givenAnimSize);
      return true;
    });
  }

  static const void* VXM_CALL GetPendingAnimData(int32_t* byteCount) noexcept {
    return Guarded(static_cast<const void*>(nullptr), [&]() -> const void* {
      Host* host = Active("GetPendingAnimData");
      const auto* pending =
          host != nullptr && host->export_->pending ? &*host->export_->pending : nullptr;
      if (byteCount != nullptr) *byteCount = pending != nullptr ? ClampedCount(pending->size) : 0;
      if (pending == nullptr) return nullptr;
      return pending->size == 0 ? g_emptyData : pending->data;
    });
  }
};

Host::Host() : export_(std::make_unique<ExportState>()) {
  LiveHosts().push_back(this);
  mathApi.InvertMatrix = &HostCallbacks::InvertMatrix;
  mathApi.MultiplyMatrix = &HostCallbacks::MultiplyMatrix;

  pluginApi.RegisterFormat = &HostCallbacks::RegisterFormat;
  pluginApi.SetModelWriter = &HostCallbacks::SetModelWriter;
  pluginApi.SetAnimWriter = &HostCallbacks::SetAnimWriter;
  pluginApi.WriteText = &HostCallbacks::WriteText;

  exportApi.Alloc = &HostCallbacks::Alloc;
  exportApi.LoadAnimFromData = &HostCallbacks::LoadAnimFromData;
  exportApi.IsExportingModel = &HostCallbacks::IsExportingModel;
  exportApi.ModelExportFormat = &HostCallbacks::ModelExportFormat;
  exportApi.GetFlatModel = &HostCallbacks::GetFlatModel;
  exportApi.GetAnimMatrices = &HostCallbacks::GetAnimMatrices;
  exportApi.PrintLog = &HostCallbacks::PrintLog;
  exportApi.SetPendingAnimData = &HostCallbacks::SetPendingAnimData;
  exportApi.GetPendingAnimData = &HostCallbacks::GetPendingAnimData;
}

Host::~Host() {
  Unload();
  if (g_active == this) g_active = nullptr;
  std::vector<const Host*>& hosts = LiveHosts();
  hosts.erase(std::find(hosts.begin(), hosts.end(), this));
}

bool Host::LoadedByAnother(const PluginLibrary& library) const {
  for (const Host* other : LiveHosts()) {
    if (other != this && other->library_ && other->library_->IsSameLibrary(library)) return true;
  }
  return false;
}

bool Host::Load(const std::string& path, std::string& error) {
  Unload();
  library_ = PluginLibrary::Open(path, error);
  if (!library_) return false;
  // The plug-in keeps the tables of its one VXM_Init: a second would leave
  // it calling this Host's tables after this Host is gone.
  if (LoadedByAnother(*library_)) {
    error = path +
            " is already loaded by another live Host; a library is initialised once until "
            "VXM_Shutdown";
    library_.reset();
    return false;
  }
  g_active = this;
  pluginVersion = library_->getPluginVer();
  pluginInfo = PluginInfo{};
  library_->getPluginInfo(&pluginInfo);
  initResult = library_->init(&mathApi, &pluginApi);
  return true;
}

void Host::Unload() {
  if (!library_) return;
  g_active = this;
  library_->shutdown();
  formats.clear();  // their writers point into the library
  export_ = std::make_unique<ExportState>();
  library_.reset();
}

const RegisteredFormat* Host::FindFormat(const std::string& extension) const {
  for (const RegisteredFormat& format : formats) {
    if (format.handle >= 0 && format.extension == extension) return &format;
  }
  return nullptr;
}

bool Host::ExportModel(const std::string& extension, const host_model::ModelDesc& model,
                       const std::vector<uint8_t>* rawAnim, TextSink& sink,
                       const ExportContext& context) {
  const RegisteredFormat* format = FindFormat(extension);
  if (format == nullptr || format->modelWriter == nullptr) return false;
  // Copied: the plug-in could register more formats while writing.
  const int32_t handle = format->handle;
  const ModelWriterFn modelWriter = format->modelWriter;
  const AnimWriterFn animWriter = format->animWriter;

  lastAnimWriterResult.reset();
  HostCallbacks::Begin(*this, handle, context, &model);
  if (rawAnim != nullptr && animWriter != nullptr) {
    HostAnim anim{};
    anim.rawData = rawAnim->data();
    anim.rawByteCount = ClampedCount(rawAnim->size());
    export_->givenAnim = copyAnimData ? nullptr : rawAnim->data();
    export_->givenAnimSize = rawAnim->size();
    lastAnimWriterResult = animWriter(&anim, &exportApi);
  }
  HostStream stream{&sink};
  const bool result = modelWriter(export_.get(), &stream, &exportApi);
  HostCallbacks::End(*this);
  return result;
}

bool Host::ExportAnim(const std::string& extension, const std::vector<uint8_t>& rawAnim,
                      const ExportContext& context) {
  const RegisteredFormat* format = FindFormat(extension);
  if (format == nullptr || format->animWriter == nullptr) return false;
  const AnimWriterFn animWriter = format->animWriter;

  HostCallbacks::Begin(*this, format->handle, context, nullptr);
  HostAnim anim{};
  anim.rawData = rawAnim.data();
  anim.rawByteCount = ClampedCount(rawAnim.size());
  export_->givenAnim = copyAnimData ? nullptr : rawAnim.data();
  export_->givenAnimSize = rawAnim.size();
  const bool result = animWriter(&anim, &exportApi);
  HostCallbacks::End(*this);
  return result;
}

}  // namespace hostsim
