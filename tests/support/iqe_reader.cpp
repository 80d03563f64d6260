// A deliberate independent copy of an IQE reader: see iqe_reader.h.
#include "tests/support/iqe_reader.h"

#include <algorithm>
#include <sstream>

#include "hostsim/host.h"

namespace iqe_reader {
namespace {

// Stops at the first value that does not parse; those before it are already stored.
template <size_t N, typename T>
bool ReadValues(std::istringstream& in, std::array<T, N>& values) {
  for (T& value : values) {
    if (!(in >> value)) return false;
  }
  return true;
}

// pm Tx Ty Tz  Ax Ay Az  Bx By Bz  Cx Cy Cz maps p to M·p + T, where A, B and
// C are the rows of M; a Matrix43 keeps the columns of M, then T.
bool ReadPose(std::istringstream& in, Matrix43& pose) {
  std::array<float, 12> values{};
  if (!ReadValues(in, values)) return false;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The rows start after the three translation values. Row 0, column 1 is values[4], Ay, and
      // goes to m[3], the top of the second column.
      pose.m[3 * column + row] = values[3 + 3 * row + column];
    }
  }
  for (int t = 0; t < 3; ++t) pose.m[9 + t] = values[t];
  return true;
}

// Takes the text up to the next quote, with no escapes; "" gives an empty name and still succeeds.
bool ReadQuoted(std::istringstream& in, std::string& text) {
  in >> std::ws;
  if (in.get() != '"') return false;
  return static_cast<bool>(std::getline(in, text, '"'));
}

// Lets a command refuse a line with anything but white space after its last value.
bool AtEnd(std::istringstream& in) {
  in >> std::ws;
  return in.peek() == std::char_traits<char>::eof();
}

// Fills the document one line at a time. The current joint, mesh, vertex and frame are the last
// entries of their vectors, so line order decides what a value belongs to. Once `animated` is set,
// mesh data is refused and poses go to frames.
class Reader {
 public:
  explicit Reader(Document& document) : doc_(document) {}

  bool ReadLine(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    // Blank lines and comments are accepted without effect.
    if (!(in >> command) || command[0] == '#') return true;
    if (command == "joint") return ReadJoint(in);
    if (command == "pm") return ReadPm(in);
    if (command == "mesh") return ReadMesh(in);
    // Here and below the guard must come first: it keeps Mesh() and LastVertex() from calling
    // back() on an empty vector.
    if (command == "material") return HasMesh() && ReadQuoted(in, Mesh().material) && AtEnd(in);
    // This command creates the vertex; vt, vn and vb then fill the latest one.
    if (command == "vp") return AddVertex() && ReadValues(in, LastVertex().position) && AtEnd(in);
    if (command == "vt") return HasVertex() && ReadValues(in, LastVertex().texCoord) && AtEnd(in);
    if (command == "vn") return HasVertex() && ReadValues(in, LastVertex().normal) && AtEnd(in);
    if (command == "vb") return HasVertex() && ReadBlend(in);
    if (command == "fm") return ReadTriangle(in);
    if (command == "animation") return StartAnimation();
    // The rate itself is not read, only that an animation has begun.
    if (command == "framerate") return doc_.animated;
    if (command == "frame") return StartFrame();
    return false;
  }

 private:
  bool ReadJoint(std::istringstream& in) {
    Joint joint;
    if (!ReadQuoted(in, joint.name) || !(in >> joint.parent) || !AtEnd(in)) return false;
    doc_.joints.push_back(joint);
    // The new joint may now take its one base pose.
    jointHasPose_ = false;
    return true;
  }

  // Before the animation, a pose belongs to the last joint, once, and must come before the first
  // mesh. Afterwards it is appended to the latest frame, so a frame line must precede it.
  bool ReadPm(std::istringstream& in) {
    Matrix43 pose{};
    if (!ReadPose(in, pose) || !AtEnd(in)) return false;
    if (doc_.animated) {
      if (doc_.frames.empty()) return false;
      doc_.frames.back().push_back(pose);
      return true;
    }
    if (doc_.joints.empty() || jointHasPose_ || !doc_.meshes.empty()) return false;
    doc_.joints.back().pose = pose;
    jointHasPose_ = true;
    return true;
  }

  bool ReadMesh(std::istringstream& in) {
    iqe_reader::Mesh mesh;
    if (doc_.animated || !ReadQuoted(in, mesh.name) || !AtEnd(in)) return false;
    doc_.meshes.push_back(mesh);
    return true;
  }

  // Four pairs of bone and weight are required, unused slots included. ReadLine has already
  // checked that a vertex exists.
  bool ReadBlend(std::istringstream& in) {
    Vertex& vertex = LastVertex();
    for (int slot = 0; slot < 4; ++slot) {
      if (!(in >> vertex.bones[slot] >> vertex.weights[slot])) return false;
    }
    return AtEnd(in);
  }

  bool ReadTriangle(std::istringstream& in) {
    std::array<int32_t, 3> triangle{};
    if (!HasMesh() || !ReadValues(in, triangle) || !AtEnd(in)) return false;
    Mesh().triangles.push_back(triangle);
    return true;
  }

  bool StartAnimation() {
    if (doc_.animated) return false;
    doc_.animated = true;
    return true;
  }

  // Opens an empty frame that the following pm lines fill in joint order.
  bool StartFrame() {
    if (!doc_.animated) return false;
    doc_.frames.emplace_back();
    return true;
  }

  bool HasMesh() const { return !doc_.animated && !doc_.meshes.empty(); }
  bool HasVertex() const { return HasMesh() && !doc_.meshes.back().vertices.empty(); }
  // A mesh's vertices must all come before its first triangle.
  bool AddVertex() {
    if (!HasMesh() || !Mesh().triangles.empty()) return false;
    Mesh().vertices.emplace_back();
    return true;
  }
  // The type is written with its namespace because this method hides the name Mesh inside the
  // class.
  iqe_reader::Mesh& Mesh() { return doc_.meshes.back(); }
  Vertex& LastVertex() { return Mesh().vertices.back(); }

  Document& doc_;
  bool jointHasPose_ = false;
};

}  // namespace

bool Parse(const std::string& text, Document& document, std::string& error) {
  // Drops what an earlier parse left. After a failure the document keeps the lines read before the
  // bad one.
  document = Document();
  Reader reader(document);
  // IQE readers end a line at LF or CR alike.
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    // A last line without an ending gives npos, which min turns into the text's size.
    const size_t end = std::min(text.find_first_of("\n\r", start), text.size());
    const std::string line = text.substr(start, end - start);
    ++number;
    if (!reader.ReadLine(line)) {
      error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
    start = end + 1;
  }
  return true;
}

std::vector<Matrix43> ComposeDownHierarchy(const Document& document,
                                           const std::vector<Matrix43>& poses) {
  std::vector<Matrix43> global(poses.size());
  for (size_t j = 0; j < poses.size() && j < document.joints.size(); ++j) {
    // Parents must stand before their children, as global[parent] is taken as already composed. A
    // negative parent marks a root, whose pose is already in model space.
    const int parent = document.joints[j].parent;
    global[j] = parent < 0 ? poses[j] : host_model::MultiplyAffine(global[parent], poses[j]);
  }
  return global;
}

// Gives the poses in joint order, as ComposeDownHierarchy expects them.
std::vector<Matrix43> BasePoses(const Document& document) {
  std::vector<Matrix43> poses;
  for (const Joint& joint : document.joints) poses.push_back(joint.pose);
  return poses;
}

}  // namespace iqe_reader
