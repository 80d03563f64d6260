// How far the written document may stray from Assimp's own skinning of the
// source before --check refuses it; the usage text and the report print it.
#pragma once

namespace iqe_export {

// The largest deviation that passes, as a share of the model's size.
constexpr double kMostSkinDeviation = 1e-4;

}  // namespace iqe_export
