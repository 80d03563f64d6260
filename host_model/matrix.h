// The 4x3 affine matrices of the host's records, as the host's math table
// computes them.
#pragma once

#include "host/host_api.h"

namespace host_model {

Matrix43 IdentityMatrix();
Matrix43 TranslationMatrix(float x, float y, float z);
// The inverse transform; the identity for a matrix whose linear part is
// singular.
Matrix43 InvertAffine(const Matrix43& m);
// Applies `second`, then `first`.
Matrix43 MultiplyAffine(const Matrix43& first, const Matrix43& second);

}  // namespace host_model
