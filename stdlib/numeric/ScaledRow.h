#pragma once

#include <cstddef>

namespace vesk::stdlib {

// out[j] += in[j] * x for every j below n: the inner step of the matrix products. Written four
// lanes at a time so that the compiler packs them into vector instructions even where its loop
// vectorizer holds back (a trip count unknown at compile time); each element's result is the
// same as with the plain loop.
inline void addScaledRow(double* __restrict out, const double* __restrict in, double x, size_t n) {
    size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        out[j] += in[j] * x;
        out[j + 1] += in[j + 1] * x;
        out[j + 2] += in[j + 2] * x;
        out[j + 3] += in[j + 3] * x;
    }
    for (; j < n; ++j) out[j] += in[j] * x;
}

} // namespace vesk::stdlib
