#pragma once

// The sine that the voices' partials sound: sin(phase) for a double-precision phase in [0, 2π),
// rounded to single precision. It lands within one single-precision step of the library's
// double-precision sine rounded to single (and on the same value nearly always), yet it has no
// branch and no call, so that a loop over many phases runs in vector registers.
namespace SineOfPhase
{
    // π in two parts: the double nearest it, and what that leaves out. Folding with both keeps full
    // relative precision for the tiny sines next to π and 2π.
    inline constexpr double piHigh = 3.141592653589793116;
    inline constexpr double piLow = 1.2246467991473532e-16;
    inline constexpr double inversePi = 1.0 / piHigh;

    // Taylor coefficients 1/n! with alternating signs, n = 3, 5, ..., 17. On [−π/2, π/2] the first
    // term left out, x^19/19!, stays below 5e-14, a million times finer than single precision.
    inline constexpr double c3 = -1.0 / 6.0;
    inline constexpr double c5 = 1.0 / 120.0;
    inline constexpr double c7 = -1.0 / 5040.0;
    inline constexpr double c9 = 1.0 / 362880.0;
    inline constexpr double c11 = -1.0 / 39916800.0;
    inline constexpr double c13 = 1.0 / 6227020800.0;
    inline constexpr double c15 = -1.0 / 1307674368000.0;
    inline constexpr double c17 = 1.0 / 355687428096000.0;

    // The phase lies within π/2 of nπ for n = 0, 1 or 2, and sin(phase) = (−1)^n sin(phase − nπ).
    // The subtraction of n times the high part is exact there, so only the low part rounds. Plain
    // arithmetic instead of comparisons lets a loop over many phases run in vector registers.
    inline double folded (double phase, double& sign) noexcept
    {
        const auto n = static_cast<double> (static_cast<int> (phase * inversePi + 0.5));
        sign = 1.0 - 2.0 * n * (2.0 - n);
        return (phase - n * piHigh) - n * piLow;
    }

    inline float of (double phase) noexcept
    {
        double sign;
        const double x = folded (phase, sign);
        const double x2 = x * x;
        const double series = c3 + x2 * (c5 + x2 * (c7 + x2 * (c9 + x2 * (c11 + x2 * (c13 + x2 * (c15 + x2 * c17))))));
        return static_cast<float> (sign * (x + x * x2 * series));
    }
}
