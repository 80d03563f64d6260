// How far the written document may stray from Assimp's own skinning of the
// source before --check refuses it; the usage text and the report print it.
#pragma once

namespace iqe_export {

// The largest deviation that passes, as a share of the model's size.
constexpr double kMostSkinDeviation = 1e-4;

// The same for an IQM file: its weights are bytes, so a vertex may stray by
// up to half of 1/255 of its joints' spread.
constexpr double kMostIqmSkinDeviation = 1e-3;

}  // namespace iqe_export
