// The simulation's trigonometry. Both machines of a network match run the movement phases
// themselves and must compute the same floats, and C libraries differ in the last bit of sin,
// atan2 and friends. These are our own argument reductions and polynomials in plain IEEE float
// and double arithmetic (no library trig), so every machine gets identical bits. Accuracy is
// about 1e-6 relative (1e-7 absolute near zeros) over the ranges the game uses.
//
// Rules: no fast-math, no FMA contraction (the build sets -ffp-contract=off). Any change to a
// constant or to the evaluation order changes the bits; the tests pin a few.
#pragma once

constexpr float K_PI = 3.14159265358979323846f;
constexpr float K_TWO_PI = 6.28318530717958647692f;
constexpr float K_HALF_PI = 1.57079632679489661923f;

// Sine and cosine of an angle in radians. Arguments beyond about 1e9 lose their meaning (as
// in float anyway) but still give a finite value in [-1, 1]; NaN and infinities give NaN.
float KSin(float a);
float KCos(float a);
void KSinCos(float a, float* pSin, float* pCos);
float KTan(float a);

// atan2(y, x) in [-pi, pi], with the usual quadrant rules; (0, 0) gives 0 (and -0 / pi for the
// signed zeros as the C library does).
float KAtan2(float y, float x);
float KAtan(float a);
// Arguments are clamped to [-1, 1] first, so a dot product of unit vectors a rounding step
// beyond 1 gives 0 or pi, never NaN.
float KAcos(float a);
float KAsin(float a);

// IEEE square root (exactly rounded on every conforming machine). Zero, negative and NaN
// arguments give 0.
float KSqrt(float a);

// Remainder of a / b with the sign of a, as fmod: computed exactly (the IEEE remainder is
// exact), so it is the same everywhere. b of 0 gives 0.
float KFmod(float a, float b);
// An angle brought to [-pi, pi) and to [0, 2pi).
float KWrapAngle(float a);
float KWrapAngle2Pi(float a);
