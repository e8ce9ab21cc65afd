/* The peer of the matrix benchmarks: 512 x 512 products by a plain triple loop in the same
   order (i, k, j), five times over. */
#include <stdio.h>
#include <stdlib.h>

#define N 512
#define ROUNDS 5

int main(void) {
    double *a = malloc(sizeof(double) * N * N), *b = malloc(sizeof(double) * N * N);
    double *c = malloc(sizeof(double) * N * N);
    for (int i = 0; i < N * N; ++i) {
        a[i] = (double)(i % 17) / 17.0;
        b[i] = (double)(i % 13) / 13.0;
    }
    double checksum = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        for (int i = 0; i < N * N; ++i) c[i] = 0;
        for (int i = 0; i < N; ++i)
            for (int k = 0; k < N; ++k) {
                double x = a[i * N + k];
                for (int j = 0; j < N; ++j) c[i * N + j] += b[k * N + j] * x;
            }
        checksum += c[N * N - 1];
    }
    printf("%.4f\n", checksum);
    free(a);
    free(b);
    free(c);
    return 0;
}
