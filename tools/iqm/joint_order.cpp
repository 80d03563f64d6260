/*
 * Walks from each joint up its parents until a root or an already placed joint, then places the
 * walked chain backwards; `order` is appended to, not cleared.
 */
#include "tools/iqm/joint_order.h"

#include "tools/common/text.h"
#include "tools/iqm/refusal.h"

namespace iqm {

bool JointOrder(const std::vector<iqe_document::Joint>& joints, std::vector<size_t>& order,
                std::string& error) {
  const size_t count = joints.size();
  std::vector<char> state(count, 0);  // 0 not placed, 1 on the walk, 2 placed
  for (size_t start = 0; start < count; ++start) {
    std::vector<size_t> chain;
    for (size_t j = start; state[j] == 0;) {
      state[j] = 1;
      chain.push_back(j);
      const int parent = joints[j].parent;
      if (parent < 0) break;
      if (size_t(parent) >= count) {
        return RefuseToWrite(error, "joint " + common::Quoted(joints[j].name) + " has parent " +
                                        std::to_string(parent) + ", out of range");
      }
      // Finished walks leave their joints in state 2, so a 1 here lies on this very walk.
      if (state[size_t(parent)] == 1) {
        return RefuseToWrite(error,
                             "joint " + common::Quoted(joints[j].name) + " is its own ancestor");
      }
      j = size_t(parent);
    }
    // If joint 0's parent is 2, a root, the chain is 0, 2 and the order gets 2, 0.
    for (size_t i = chain.size(); i-- > 0;) {
      state[chain[i]] = 2;
      order.push_back(chain[i]);
    }
  }
  return true;
}

}  // namespace iqm
