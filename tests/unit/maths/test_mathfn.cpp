// The simulation's own trigonometry: close to the true values, and pinned to exact bits so that a
// change to a constant or to the order of operations (which would split two machines) shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/mathfn.h"

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

// Within a few float roundings of the double-precision reference.
void ExpectClose(double ref, float got, const char* what, double arg) {
    double tol = 1e-6 * std::fabs(ref) + 2e-7;
    EXPECT_LE(std::fabs(static_cast<double>(got) - ref), tol) << what << "(" << arg << ")";
}

}  // namespace

TEST(MathFn, SinCosAccurateOverSweep) {
    for (float a = -200.0f; a < 200.0f; a += 0.00731f) {
        ExpectClose(std::sin(static_cast<double>(a)), KSin(a), "KSin", a);
        ExpectClose(std::cos(static_cast<double>(a)), KCos(a), "KCos", a);
        float s, c;
        KSinCos(a, &s, &c);
        ASSERT_EQ(Bits(s), Bits(KSin(a)));
        ASSERT_EQ(Bits(c), Bits(KCos(a)));
    }
}

TEST(MathFn, InverseFunctionsAccurateOverSweep) {
    for (float y = -5.0f; y < 5.0f; y += 0.0937f)
        for (float x = -5.0f; x < 5.0f; x += 0.0873f)
            ExpectClose(std::atan2(static_cast<double>(y), static_cast<double>(x)), KAtan2(y, x), "KAtan2", y);
    for (float a = -1.0f; a <= 1.0f; a += 0.0001f) {
        ExpectClose(std::acos(static_cast<double>(a)), KAcos(a), "KAcos", a);
        ExpectClose(std::asin(static_cast<double>(a)), KAsin(a), "KAsin", a);
    }
    for (float a = -1000.0f; a < 1000.0f; a += 0.37f) ExpectClose(std::atan(static_cast<double>(a)), KAtan(a), "KAtan", a);
    for (float a = -1.5f; a < 1.5f; a += 0.001f) ExpectClose(std::tan(static_cast<double>(a)), KTan(a), "KTan", a);
}

// These bits are what every machine must compute. If one changes, the two machines of a network
// match built from different revisions would disagree: change them only on purpose.
TEST(MathFn, PinnedBits) {
    struct Case {
        const char* name;
        float value;
        uint32_t bits;
    };
    const Case cases[] = {
        {"KSin(1)", KSin(1.0f), 0x3F576AA4u},
        {"KCos(1)", KCos(1.0f), 0x3F0A5140u},
        {"KSin(100)", KSin(100.0f), 0xBF01A12Eu},
        {"KCos(-2.5)", KCos(-2.5f), 0xBF4D17BFu},
        {"KSin(pi)", KSin(K_PI), 0xB3BBBD2Eu},
        {"KAtan2(1,2)", KAtan2(1.0f, 2.0f), 0x3EED6338u},
        {"KAtan2(-3,-4)", KAtan2(-3.0f, -4.0f), 0xC01FE0BBu},
        {"KAcos(0.3)", KAcos(0.3f), 0x3FA20FAFu},
        // The arccosine works in three pieces, split at +-0.5: both sides of each seam, and the
        // ends next to +-1.
        {"KAcos(0.5)", KAcos(0.5f), 0x3F860A92u},
        {"KAcos(0.49999997)", KAcos(0.49999997f), 0x3F860A92u},
        {"KAcos(0.50000006)", KAcos(0.50000006f), 0x3F860A91u},
        {"KAcos(-0.5)", KAcos(-0.5f), 0x40060A92u},
        {"KAcos(-0.50000006)", KAcos(-0.50000006f), 0x40060A92u},
        {"KAcos(-0.3)", KAcos(-0.3f), 0x3FF01006u},
        {"KAcos(0.7)", KAcos(0.7f), 0x3F4B9F42u},
        {"KAcos(-0.9)", KAcos(-0.9f), 0x402C323Bu},
        {"KAcos(0.99999994)", KAcos(0.99999994f), 0x39B504F3u},
        {"KAcos(-0.99999994)", KAcos(-0.99999994f), 0x40490A32u},
        {"KAsin(-0.7)", KAsin(-0.7f), 0xBF468073u},
        {"KAtan(10)", KAtan(10.0f), 0x3FBC4DE9u},
        {"KSqrt(2)", KSqrt(2.0f), 0x3FB504F3u},
    };
    for (const Case& c : cases) EXPECT_EQ(Bits(c.value), c.bits) << c.name << " = " << c.value;
}

TEST(MathFn, EdgeValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Exact values at the landmarks.
    EXPECT_EQ(KSin(0.0f), 0.0f);
    EXPECT_EQ(KCos(0.0f), 1.0f);
    EXPECT_EQ(KAtan2(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(KAtan2(0.0f, -0.0f), K_PI);
    EXPECT_EQ(KAtan2(-0.0f, -1.0f), -K_PI);
    EXPECT_EQ(KAtan2(1.0f, 0.0f), K_HALF_PI);
    EXPECT_EQ(KAtan2(-1.0f, 0.0f), -K_HALF_PI);
    EXPECT_EQ(KAtan2(inf, inf), K_PI / 4.0f);
    EXPECT_EQ(KAtan(inf), K_HALF_PI);
    // Clamped arguments: a dot product a rounding step past 1 gives no NaN.
    EXPECT_EQ(KAcos(1.0000001f), 0.0f);
    EXPECT_EQ(KAcos(-1.5f), K_PI);
    EXPECT_EQ(KAcos(1.0f), 0.0f);
    EXPECT_EQ(KAcos(-1.0f), K_PI);
    EXPECT_EQ(KAcos(0.0f), K_HALF_PI);
    EXPECT_EQ(KAcos(-0.0f), K_HALF_PI);
    EXPECT_TRUE(std::isnan(KAcos(nan)));
    EXPECT_EQ(KAsin(2.0f), K_HALF_PI);
    EXPECT_EQ(KAsin(-2.0f), -K_HALF_PI);
    EXPECT_EQ(KSqrt(-4.0f), 0.0f);
    EXPECT_EQ(KSqrt(nan), 0.0f);
    EXPECT_EQ(KSqrt(16.0f), 4.0f);
    // Nonsense stays visible as NaN rather than becoming a plausible angle.
    EXPECT_TRUE(std::isnan(KSin(nan)));
    EXPECT_TRUE(std::isnan(KCos(inf)));
    EXPECT_TRUE(std::isnan(KAtan2(nan, 1.0f)));
    // Huge arguments still land in [-1, 1].
    for (float a : {1e7f, -3e8f, 1e20f, 3e38f}) {
        EXPECT_LE(std::fabs(KSin(a)), 1.0f) << a;
        EXPECT_LE(std::fabs(KCos(a)), 1.0f) << a;
    }
}

TEST(MathFn, RemainderAndWrap) {
    struct Case {
        float a, b, want;
    };
    const Case fm[] = {{7.5f, 2.0f, 1.5f}, {-7.5f, 2.0f, -1.5f}, {7.5f, -2.0f, 1.5f}, {1.0f, 0.0f, 0.0f}, {0.25f, 1.0f, 0.25f}};
    for (const Case& c : fm) EXPECT_EQ(KFmod(c.a, c.b), c.want) << c.a << " % " << c.b;

    struct Wrap {
        float a, want;
    };
    // Float pi lies just above the true pi, so +K_PI wraps to about -pi and -K_PI to about +pi.
    const Wrap w[] = {{0.0f, 0.0f}, {3.0f * K_HALF_PI, -K_HALF_PI}, {-3.0f * K_HALF_PI, K_HALF_PI}, {K_PI, -K_PI},
                      {-K_PI, K_PI}, {10.0f * K_TWO_PI + 1.0f, 1.0f}};
    for (const Wrap& c : w) EXPECT_NEAR(KWrapAngle(c.a), c.want, 1e-5f) << c.a;
    for (float a = -50.0f; a < 50.0f; a += 0.173f) {
        float r = KWrapAngle(a), r2 = KWrapAngle2Pi(a);
        EXPECT_GE(r, -K_PI);
        EXPECT_LT(r, K_PI);
        EXPECT_GE(r2, 0.0f);
        EXPECT_LT(r2, K_TWO_PI);
        EXPECT_NEAR(KSin(r), KSin(a), 2e-5f) << a;
    }
    EXPECT_NEAR(KWrapAngle2Pi(-K_HALF_PI), 3.0f * K_HALF_PI, 2e-6f);
}
