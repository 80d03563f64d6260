// Reads a model file with Assimp and describes it the way Vexmor hands a
// model to an export plug-in: one flat list of meshes in model space, a
// skeleton ordered parents first, and the animation as parent-relative poses
// per joint per frame.
#pragma once

#include <assimp/scene.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/model.h"

namespace Assimp {
class Importer;
}

namespace hostsim {

// The post-processing every file is read with.
unsigned AssimpImportFlags();

// Owns the importer and the scene it read.
class AssimpFile {
 public:
  AssimpFile();
  ~AssimpFile();
  AssimpFile(const AssimpFile&) = delete;
  AssimpFile& operator=(const AssimpFile&) = delete;

  // False with Assimp's reason, on one line, in `error`.
  bool Read(const std::string& path, std::string& error);
  const aiScene& scene() const { return *scene_; }

 private:
  std::unique_ptr<Assimp::Importer> importer_;
  const aiScene* scene_ = nullptr;
};

// The nodes that become joints, each after its parent.
struct Skeleton {
  std::vector<const aiNode*> nodes;
  std::vector<int> parents;  // position of the parent joint; -1 for a root
  int Find(const aiNode* node) const;
};

// Nodes named by the meshes' bones; when no mesh has bones, the nodes named
// by the animation channels.  With either, the nodes of meshes (or vertices)
// that no bone weights join as well, and every ancestor of a joint.
Skeleton BuildSkeleton(const aiScene& scene);

// Row-major with translation in the fourth column, to axes and translation.
Matrix43 ToMatrix43(const aiMatrix4x4& m);
// The node's transform in model space.
aiMatrix4x4 GlobalTransform(const aiNode* node);

// One mesh per node instance, vertices in model space; bones from the
// skeleton.  Bone names that match no node go to `warnings`.
ModelDesc BuildModel(const aiScene& scene, const Skeleton& skeleton,
                     std::vector<std::string>& warnings);

// Ticks per second of the file, or 30 where the file gives none.
double TickRate(const aiAnimation& animation);
// floor(duration in seconds * fps) + 1.
int32_t FrameCount(const aiAnimation& animation, double fps);
// Parent-relative poses of every joint, sampled at `fps` over the whole
// duration.
AnimDesc SampleAnimation(const aiScene& scene, const Skeleton& skeleton,
                         const aiAnimation& animation, double fps);

struct ImportOptions {
  std::optional<std::string> animation;  // name or index; default the first
  bool noAnimation = false;
  std::optional<double> fps;    // default each animation's own tick rate
  bool sampleAnimation = true;  // false when only listing
};

struct AnimationSummary {
  std::string name;
  double durationTicks = 0;
  double ticksPerSecond = 0;  // as the file gives it
  double fps = 0;
  int32_t frameCount = 0;
};

struct ImportedModel {
  ModelDesc model;
  std::optional<std::vector<uint8_t>> rawAnim;  // EncodeAnim of the chosen animation
  int32_t frameCount = 0;
  std::vector<AnimationSummary> animations;
  std::vector<std::string> warnings;
};

// Reads `path` and builds the model and the chosen animation.  False with a
// one-line reason in `error`.
bool ImportModelFile(const std::string& path, const ImportOptions& options, ImportedModel& imported,
                     std::string& error);

// The meshes, joints and animations, one per line, as --list prints them.
std::string DescribeModel(const ImportedModel& imported);

}  // namespace hostsim
