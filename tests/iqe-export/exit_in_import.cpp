// Preloaded into iqe-export by the tests: a library that ends the process
// with exit code 0 in the middle of the import, as some loaders do on a file
// they give up on.  Assimp's Importer::ReadFile is where every import starts.
#include <cstdlib>

struct aiScene;

namespace Assimp {

class Importer {
 public:
  const aiScene* ReadFile(const char* file, unsigned int flags);
};

const aiScene* Importer::ReadFile(const char* /*file*/, unsigned int /*flags*/) { std::exit(0); }

}  // namespace Assimp
