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

    // sin(x) = x + x³ P(x²) on [−π/2, π/2], with P fitted by Chebyshev interpolation of
    // (sin √y / √y − 1) / y over y in [0, π²/4]. Its relative error stays below 4e-13, some
    // hundred thousand times finer than single precision.
    inline constexpr double p0 = -0.16666666666658467;
    inline constexpr double p1 = 0.008333333330940365;
    inline constexpr double p2 = -0.0001984126870905615;
    inline constexpr double p3 = 2.755712317437327e-06;
    inline constexpr double p4 = -2.5036745008428295e-08;
    inline constexpr double p5 = 1.550250902793809e-10;

    // The phase lies within π/2 of nπ for n = 0, 1 or 2, and sin(phase) = (−1)^n sin(phase − nπ);
    // 1 − 2n(2 − n) is that sign. The subtraction of n times the high part is exact there, so only
    // the low part rounds. Plain arithmetic instead of comparisons lets a loop over many phases run
    // in vector registers.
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
        const double series = p0 + x2 * (p1 + x2 * (p2 + x2 * (p3 + x2 * (p4 + x2 * p5))));
        return static_cast<float> (sign * (x + x * x2 * series));
    }
}
