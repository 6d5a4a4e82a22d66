// Integer hash in 0..2^31-1; the products wrap around in 32 bits.
int noise1i(int n) {
    n = (n << 13) ^ n;
    return (n * (n * n * 15731 + 789221) + 1376312589) & 0x7fffffff;
}
