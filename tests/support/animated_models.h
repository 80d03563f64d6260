// The files of the test models that Assimp reads with an animation: the
// list that the tests comparing with Assimp's skinning walk, so that none
// of them leaves a model out.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct AnimatedModels {
  std::vector<std::string> files;  // relative to the folder, '/' between names, sorted
  // Left unread: Assimp 5.2.5's Terragen loader steps to the next 4-byte
  // boundary with an unsigned difference that, where pointers have 32 bits,
  // goes backwards, so it reads a .ter file's chunks for ever.
  std::vector<std::string> neverEnding;
};

// Every file under `folder` but Assimp's deliberately broken ones (its
// "invalid" folder, the robustness tests' concern), read in this process.
AnimatedModels ListAnimatedModels(const std::string& folder);

}  // namespace test_support
