// The twelve values of a `pm` line.
//
// IQE defines  pm Tx Ty Tz  Ax Ay Az  Bx By Bz  Cx Cy Cz  as p' = M·p + T,
// where A, B and C are the rows of the 3x3 matrix M.  A Matrix43 holds the
// columns of M (the images of the X, Y and Z axes) and then T, so the rows
// are read across its three axes: values 0, 3, 6, then 1, 4, 7, then 2, 5, 8.
#pragma once

#define IQE_PM_VALUES "%f %f %f  %f %f %f  %f %f %f  %f %f %f"

// The arguments for IQE_PM_VALUES from the twelve floats `m` of a Matrix43.
#define IQE_PM_ARGS(m) \
  (m)[9], (m)[10], (m)[11], (m)[0], (m)[3], (m)[6], (m)[1], (m)[4], (m)[7], (m)[2], (m)[5], (m)[8]
