// The built-in sample the tool exports when it is given no model file.
#pragma once

#include "hostsim/model.h"

namespace sample {

// A skinned figure: a root, a spine with a head, and two arms branching off
// the spine; a body mesh and a hat mesh with different materials, with
// vertices shared between two bones.
hostsim::ModelDesc SampleModel();

// Twelve frames of the arms swinging and the spine swaying.
hostsim::AnimDesc SampleAnimation();

}  // namespace sample
