// The twelve values of a `pm` line.
//
// IQE defines  pm Tx Ty Tz  Ax Ay Az  Bx By Bz  Cx Cy Cz  as p' = M·p + T,
// where A, B and C are the rows of the 3x3 matrix M.  A Matrix43 holds the
// columns of M (the images of the X, Y and Z axes) and then T, so the rows
// are read across its three axes: values 0, 3, 6, then 1, 4, 7, then 2, 5, 8.
#pragma once

#include "iqe/piece_format.h"

#define IQE_PM_VALUES "%f %f %f  %f %f %f  %f %f %f  %f %f %f"

// The arguments for IQE_PM_VALUES from the twelve floats `m` of a Matrix43.
// The rotation's nine are marked as below 1 in magnitude, which they nearly
// always are.
#define IQE_PM_ARGS(m)                                                                  \
  (m)[9], (m)[10], (m)[11], UnitFloat{&(m)[0]}, UnitFloat{&(m)[3]}, UnitFloat{&(m)[6]}, \
      UnitFloat{&(m)[1]}, UnitFloat{&(m)[4]}, UnitFloat{&(m)[7]}, UnitFloat{&(m)[2]},   \
      UnitFloat{&(m)[5]}, UnitFloat {                                                   \
    &(m)[8]                                                                             \
  }
