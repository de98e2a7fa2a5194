// Deterministic trigonometry: Cody-Waite reduction by pi/2 in three parts, Taylor polynomials
// on [-pi/4, pi/4], half-angle steps for the arctangent and an interpolating polynomial for the
// arcsine inside the arccosine (the movement's hot path), all in double with a fixed order of
// operations, rounded to float once at the end. Only +, -, *, / and sqrt are used, which IEEE
// rounds exactly, so the bits are the same on every machine that honours the build's
// floating-point flags.
#include "engine/core/mathfn.h"

#include <cmath>

namespace {

// pi/2 split so that k * P1 and k * P2 are exact for |k| < 2^20.
constexpr double PIO2_1 = 0x1.921fb54400000p+0;
constexpr double PIO2_2 = 0x1.0b4611a600000p-34;
constexpr double PIO2_3 = 0x1.3198a2e037073p-69;
constexpr double TWO_OVER_PI = 0.6366197723675814;
constexpr double PI_D = 3.141592653589793;
constexpr double HALF_PI_D = 1.5707963267948966;
constexpr double QUARTER_PI_D = 0.7853981633974483;
constexpr double TWO_PI_D = 6.283185307179586;

// sin(r) and cos(r) for |r| <= pi/4 + a little; truncation error below 1e-15.
double SinPoly(double r) {
    double r2 = r * r;
    double p = 1.0 / 6227020800.0;          // 1/13!
    p = p * r2 - 1.0 / 39916800.0;          // 1/11!
    p = p * r2 + 1.0 / 362880.0;            // 1/9!
    p = p * r2 - 1.0 / 5040.0;              // 1/7!
    p = p * r2 + 1.0 / 120.0;               // 1/5!
    p = p * r2 - 1.0 / 6.0;                 // 1/3!
    return r + r * r2 * p;
}

double CosPoly(double r) {
    double r2 = r * r;
    double p = 1.0 / 87178291200.0;         // 1/14!
    p = p * r2 - 1.0 / 479001600.0;         // 1/12!
    p = p * r2 + 1.0 / 3628800.0;           // 1/10!
    p = p * r2 - 1.0 / 40320.0;             // 1/8!
    p = p * r2 + 1.0 / 720.0;               // 1/6!
    p = p * r2 - 1.0 / 24.0;                // 1/4!
    p = p * r2 + 0.5;                       // 1/2!
    return 1.0 - r2 * p;
}

// a = k * pi/2 + r, |r| <= pi/4 (slightly more for huge a); returns the quadrant k mod 4.
int Reduce(double a, double* pR) {
    double k = std::nearbyint(a * TWO_OVER_PI);   // rounding mode is never changed: ties to even
    double r = ((a - k * PIO2_1) - k * PIO2_2) - k * PIO2_3;
    // k mod 4 without overflow for any finite float argument (|k| < 2^127).
    double q = k - 4.0 * std::floor(k * 0.25);
    *pR = r;
    return static_cast<int>(q);
}

void SinCosD(double a, double* pS, double* pC) {
    // Beyond the reach of the three-part reduction, take the remainder of a double 2 pi first
    // (fmod is exact); float angles that large have lost their meaning, but stay in range.
    if (std::fabs(a) > 1.0e6) a = std::fmod(a, TWO_PI_D);
    double r;
    int q = Reduce(a, &r);
    double s = SinPoly(r), c = CosPoly(r);
    switch (q) {
        case 0: *pS = s;  *pC = c;  break;
        case 1: *pS = c;  *pC = -s; break;
        case 2: *pS = -s; *pC = -c; break;
        default: *pS = -c; *pC = s; break;
    }
}

// atan(x) for 0 <= x <= inf.
double AtanPos(double x) {
    bool invert = x > 1.0;
    if (invert) x = 1.0 / x;   // inf gives 0
    // Two half-angle steps: atan(x) = 2 atan(x / (1 + sqrt(1 + x^2))); x <= tan(pi/16) after.
    x = x / (1.0 + std::sqrt(1.0 + x * x));
    x = x / (1.0 + std::sqrt(1.0 + x * x));
    double x2 = x * x;
    // p = 1 - x2/3 + x2^2/5 - ... - x2^11/23 + x2^12/25, from the inside out.
    // Written out with the reciprocals as constants: each 1.0 / n folds to the same correctly
    // rounded double the division gives at run time, so the bits are those of the loop.
    double p = 1.0 / 25.0;
    p = 1.0 / 23.0 - x2 * p;
    p = 1.0 / 21.0 - x2 * p;
    p = 1.0 / 19.0 - x2 * p;
    p = 1.0 / 17.0 - x2 * p;
    p = 1.0 / 15.0 - x2 * p;
    p = 1.0 / 13.0 - x2 * p;
    p = 1.0 / 11.0 - x2 * p;
    p = 1.0 / 9.0 - x2 * p;
    p = 1.0 / 7.0 - x2 * p;
    p = 1.0 / 5.0 - x2 * p;
    p = 1.0 / 3.0 - x2 * p;
    p = 1.0 - x2 * p;
    double a = 4.0 * (x * p);
    return invert ? HALF_PI_D - a : a;
}

double Atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    bool yNeg = std::signbit(y);
    double ay = std::fabs(y), ax = std::fabs(x);
    double t;
    if (ay == 0.0) {
        t = std::signbit(x) ? PI_D : 0.0;
    } else if (std::isinf(ax) && std::isinf(ay)) {
        t = std::signbit(x) ? 3.0 * QUARTER_PI_D : QUARTER_PI_D;
    } else if (ax == 0.0) {
        t = HALF_PI_D;
    } else {
        t = AtanPos(ay / ax);   // float inputs: the quotient fits a double
        if (std::signbit(x)) t = PI_D - t;
    }
    return yNeg ? -t : t;
}

}  // namespace

float KSin(float a) {
    if (!std::isfinite(a)) return a - a;   // NaN
    double s, c;
    SinCosD(a, &s, &c);
    return static_cast<float>(s);
}

float KCos(float a) {
    if (!std::isfinite(a)) return a - a;
    double s, c;
    SinCosD(a, &s, &c);
    return static_cast<float>(c);
}

void KSinCos(float a, float* pSin, float* pCos) {
    if (!std::isfinite(a)) {
        *pSin = *pCos = a - a;
        return;
    }
    double s, c;
    SinCosD(a, &s, &c);
    *pSin = static_cast<float>(s);
    *pCos = static_cast<float>(c);
}

float KTan(float a) {
    if (!std::isfinite(a)) return a - a;
    double s, c;
    SinCosD(a, &s, &c);
    return static_cast<float>(s / c);
}

float KAtan(float a) {
    if (std::isnan(a)) return a;
    double t = AtanPos(std::fabs(static_cast<double>(a)));
    return static_cast<float>(std::signbit(a) ? -t : t);
}

float KAtan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }

static double ClampUnit(float a) {
    double d = a;
    if (d > 1.0) d = 1.0;
    if (d < -1.0) d = -1.0;
    return d;
}

float KAsin(float a) {
    if (std::isnan(a)) return a;
    double d = ClampUnit(a);
    return static_cast<float>(Atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

// asin(x) for 0 <= |x| <= 1/2, as x + x t P(t) with t = x^2: P interpolates (asin(x) - x) / (x t)
// at 11 Chebyshev points of [0, 1/4]; relative error below 1e-15. Estrin's scheme keeps the
// chain of dependent operations short; the order is fixed, so the bits are too.
static double AsinSmall(double x) {
    constexpr double C0 = 0x1.55555555555bbp-3, C1 = 0x1.33333333030cfp-4,
                     C2 = 0x1.6db6dba99e56dp-5, C3 = 0x1.f1c6ff7f5507fp-6,
                     C4 = 0x1.6e8f34a32a3ecp-6, C5 = 0x1.1c0d74beb3610p-6,
                     C6 = 0x1.cf5ed14c7cb7ep-7, C7 = 0x1.512bc40e88a9ep-7,
                     C8 = 0x1.fa1b2b4831189p-7, C9 = -0x1.bf16e7c9f2841p-8,
                     C10 = 0x1.c8a4a8d5d7027p-6;
    const double t = x * x;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t8 = t4 * t4;
    const double q0 = C0 + C1 * t, q1 = C2 + C3 * t, q2 = C4 + C5 * t, q3 = C6 + C7 * t,
                 q4 = C8 + C9 * t;
    const double r0 = q0 + q1 * t2, r1 = q2 + q3 * t2, r2 = q4 + C10 * t2;
    const double p = (r0 + r1 * t4) + r2 * t8;
    return x + x * (t * p);
}

float KAcos(float a) {
    if (std::isnan(a)) return a;
    const double d = ClampUnit(a);
    // Near the middle acos = pi/2 - asin; beyond a half, acos(|d|) = 2 asin(sqrt((1 - |d|) / 2)),
    // whose argument stays at most a half (1 - |d| is exact for a float d).
    if (d >= -0.5 && d <= 0.5) return static_cast<float>(HALF_PI_D - AsinSmall(d));
    if (d > 0.0) return static_cast<float>(2.0 * AsinSmall(std::sqrt((1.0 - d) * 0.5)));
    return static_cast<float>(PI_D - 2.0 * AsinSmall(std::sqrt((1.0 + d) * 0.5)));
}

float KSqrt(float a) {
    if (!(a > 0.0f)) return 0.0f;
    return std::sqrt(a);
}

float KFmod(float a, float b) {
    if (b == 0.0f) return 0.0f;
    return std::fmod(a, b);   // exact by definition: the same bits from every conforming library
}

float KWrapAngle(float a) {
    if (!std::isfinite(a)) return a - a;
    double r = std::fmod(static_cast<double>(a) + PI_D, TWO_PI_D);
    if (r < 0.0) r += TWO_PI_D;
    float f = static_cast<float>(r - PI_D);
    if (f >= K_PI) f -= K_TWO_PI;   // rounding up to float pi
    if (f < -K_PI) f = -K_PI;
    return f;
}

float KWrapAngle2Pi(float a) {
    if (!std::isfinite(a)) return a - a;
    double r = std::fmod(static_cast<double>(a), TWO_PI_D);
    if (r < 0.0) r += TWO_PI_D;
    float f = static_cast<float>(r);
    if (f >= K_TWO_PI) f = 0.0f;
    return f;
}
