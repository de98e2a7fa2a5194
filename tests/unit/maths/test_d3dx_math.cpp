// The utility-library maths against hand-computed values: row vectors, left-handed, clip z 0..1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/d3dx/d3dx_math.h"

namespace {

// A quarter turn rounded to float. It lies a hair off the true value, so a cosine of it comes out
// near 4e-8 rather than 0, and tests that turn by it compare with a tolerance.
const float kHalfPi = 1.5707963f;

// Compares all sixteen elements with an absolute tolerance. EXPECT rather than ASSERT lets the
// loop run on after a mismatch, so one failure shows the whole pattern of wrong cells, each
// labelled with the case name and its zero-based row and column.
void ExpectMatrixNear(const D3DXMATRIX& want, const D3DXMATRIX& got, float tol, const char* what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(want.m[r][c], got.m[r][c], tol) << what << " [" << r << "][" << c << "]";
}

void ExpectVecNear(const D3DXVECTOR3& want, const D3DXVECTOR3& got, float tol, const char* what) {
    EXPECT_NEAR(want.x, got.x, tol) << what;
    EXPECT_NEAR(want.y, got.y, tol) << what;
    EXPECT_NEAR(want.z, got.z, tol) << what;
}

// Returned by value so that it can stand inside an expression, both as an expected result and as a
// known starting content for an output matrix.
D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

}  // namespace

TEST(D3dxMath, LayoutAndAccess) {
    // Checked at compile time: three and sixteen packed floats without padding. The memcpy into
    // raw further down depends on the second size.
    static_assert(sizeof(D3DXVECTOR3) == 12);
    static_assert(sizeof(D3DXMATRIX) == 64);
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The underscore names count from 1 and the array indices from 0, so _12 is m[0][1] and _43 is
    // m[3][2], which is value 3 * 4 + 2 + 1 = 15.
    EXPECT_EQ(m._12, 2.0f);
    EXPECT_EQ(m.m[0][1], 2.0f);
    EXPECT_EQ(m._43, 15.0f);
    EXPECT_EQ(m.m[3][2], 15.0f);
    // The call form is zero-based and takes the row first: (2, 0) is the ninth value. With row and
    // column swapped it would read 3.
    EXPECT_EQ(m(2, 0), 9.0f);
    float raw[16];
    std::memcpy(raw, &m, sizeof(raw));
    EXPECT_EQ(raw[4], 5.0f);   // row-major
}

// Look-at: rows are [x.x y.x z.x 0] [x.y y.y z.y 0] [x.z y.z z.z 0] [-x.eye -y.eye -z.eye 1].
TEST(D3dxMath, LookAtLHTable) {
    // One camera and the full view matrix expected from it, so a wrong sign in any axis or in the
    // translation row shows up.
    struct Case {
        const char* name;
        D3DXVECTOR3 eye, at, up;
        D3DXMATRIX want;
    };
    const Case cases[] = {
        {"origin along +z", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"default camera", {100, 100, 0}, {100, 100, 100}, {0, 1, 0},
         D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -100, -100, 0, 1)},
        // Looking along +x: right is -z, so world z maps to view -x.
        {"along +x", {0, 0, 0}, {5, 0, 0}, {0, 1, 0}, D3DXMATRIX(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1)},
        // Looking along -z from (0,0,10): x axis flips, z axis flips.
        {"along -z", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, D3DXMATRIX(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 10, 1)},
        // 45 degrees down from (0,10,-10) at the origin: z = (0,-s,s), y = (0,s,s), s = 1/sqrt2.
        {"down 45", {0, 10, -10}, {0, 0, 0}, {0, 1, 0},
         D3DXMATRIX(1, 0, 0, 0, 0, 0.70710678f, -0.70710678f, 0, 0, 0.70710678f, 0.70710678f, 0, 0, 0, 14.1421356f, 1)},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixLookAtLH(&m, &c.eye, &c.at, &c.up);
        ExpectMatrixNear(c.want, m, 1e-5f, c.name);
        // The look-at point lies straight ahead on the view's +z axis.
        D3DXVECTOR3 v;
        // Transforming the target gives its position relative to the eye in view space, so x and y
        // vanish and z is the distance. For "down 45" the origin lands at z = 14.142, the length
        // of (0, 10, -10).
        D3DXVec3TransformCoord(&v, &c.at, &m);
        EXPECT_NEAR(v.x, 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(v.y, 0.0f, 1e-4f) << c.name;
        // Only the sign is checked, because the distance differs from case to case; a right-handed
        // view would make it negative.
        EXPECT_GT(v.z, 0.0f) << c.name;
    }
}

TEST(D3dxMath, PerspectiveFovLHTable) {
    // Expected scales follow from ys = cot(fov / 2), xs = ys / aspect, q = zf / (zf - zn) and qn =
    // -zn * q. For "right angle" that is cot(45 degrees) = 1, 1 / 2 = 0.5, 11 / 10 = 1.1 and -1.1.
    struct Case {
        const char* name;
        float fov, aspect, zn, zf;
        float xs, ys, q, qn;   // [0][0], [1][1], [2][2], [3][2]; [2][3] is 1
    };
    const Case cases[] = {
        {"right angle", kHalfPi, 2.0f, 1.0f, 11.0f, 0.5f, 1.0f, 1.1f, -1.1f},
        {"start values", 0.75f, 0.75f, 1.0f, 5000.0f, 3.38730516f, 2.54047887f, 1.00020004f, -1.00020004f},
        {"match", 0.78539816f, 800.0f / 600.0f, 1.0f, 2000.0f, 1.81066017f, 2.41421356f, 1.00050025f, -1.00050025f},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        D3DXMatrixPerspectiveFovLH(&m, c.fov, c.aspect, c.zn, c.zf);
        // The 1 in the third row's last column copies view z into w, and the 0 in the corner drops
        // the constant part. This is what makes the later divide a perspective divide.
        D3DXMATRIX want(c.xs, 0, 0, 0, 0, c.ys, 0, 0, 0, 0, c.q, 1, 0, 0, c.qn, 0);
        ExpectMatrixNear(want, m, 2e-5f, c.name);
        // Clip z runs from 0 at the near plane to 1 at the far plane.
        D3DXVECTOR3 nearPt(0, 0, c.zn), farPt(0, 0, c.zf), out;
        // Worked for "right angle": the near point gives (1 * 1.1 - 1.1) / 1 = 0, and the far
        // point gives (11 * 1.1 - 1.1) / 11 = 1.
        D3DXVec3TransformCoord(&out, &nearPt, &m);
        EXPECT_NEAR(out.z, 0.0f, 1e-5f) << c.name;
        D3DXVec3TransformCoord(&out, &farPt, &m);
        EXPECT_NEAR(out.z, 1.0f, 1e-5f) << c.name;
    }
}

TEST(D3dxMath, OrthoLH) {
    D3DXMATRIX m;
    // The scales are 2 / 800 and 2 / 600, and a depth range of 0 to 1 leaves z as it is. Such
    // small entries need the tight 1e-7 tolerance below to be tested at all closely.
    D3DXMatrixOrthoLH(&m, 800, 600, 0, 1);
    ExpectMatrixNear(D3DXMATRIX(0.0025f, 0, 0, 0, 0, 1.0f / 300, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), m, 1e-7f, "ortho");
    // Bottom is passed as 600 and top as 0, which makes the y scale negative and so turns pixel
    // rows into downward clip y.
    D3DXMatrixOrthoOffCenterLH(&m, 0, 800, 600, 0, 0, 1);   // top-left origin, y down
    D3DXVECTOR3 p(800, 600, 0.5f), out;
    D3DXVec3TransformCoord(&out, &p, &m);
    // The bottom right pixel corner: x = 800 * 2 / 800 - 1 = 1, y = 600 * -2 / 600 + 1 = -1, and z
    // passes through.
    ExpectVecNear(D3DXVECTOR3(1, -1, 0.5f), out, 1e-6f, "off-centre corner");
}

// Row vectors: in a * b, a acts first.
TEST(D3dxMath, MultiplyOrder) {
    D3DXMATRIX t, s, ts, st;
    D3DXMatrixTranslation(&t, 1, 2, 3);
    D3DXMatrixScaling(&s, 2, 2, 2);
    // Both orders are built because they differ only in the bottom row. Translating first gets the
    // offset scaled to (2, 4, 6); scaling first leaves it at (1, 2, 3). These whole numbers are
    // exact in float, so no tolerance is needed.
    D3DXMatrixMultiply(&ts, &t, &s);
    D3DXMatrixMultiply(&st, &s, &t);
    EXPECT_EQ(ts, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1));
    EXPECT_EQ(st, D3DXMATRIX(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1));
    D3DXVECTOR3 p(1, 1, 1), out;
    D3DXVec3TransformCoord(&out, &p, &ts);
    EXPECT_EQ(out, D3DXVECTOR3(4, 6, 8));   // moved, then scaled
    EXPECT_EQ(t * s, ts);
    D3DXMATRIX alias = t;
    // The product has to be finished, or the input saved, before the output is written. Otherwise
    // later elements would be computed from already overwritten ones.
    D3DXMatrixMultiply(&alias, &alias, &s);   // output aliasing an input
    EXPECT_EQ(alias, ts);
}

TEST(D3dxMath, RotationsTurnTheAxes) {
    // The letter in axis selects both the rotation function and the unit vector used for the axis
    // and quaternion forms.
    struct Case {
        const char* name;
        char axis;
        D3DXVECTOR3 in, want;
    };
    // Left-handed, positive angle clockwise looking down the axis toward the origin.
    const Case cases[] = {
        {"Y turns +z to +x", 'y', {0, 0, 1}, {1, 0, 0}},
        {"Y turns +x to -z", 'y', {1, 0, 0}, {0, 0, -1}},
        {"X turns +y to +z", 'x', {0, 1, 0}, {0, 0, 1}},
        {"X turns +z to -y", 'x', {0, 0, 1}, {0, -1, 0}},
        {"Z turns +x to +y", 'z', {1, 0, 0}, {0, 1, 0}},
        {"Z turns +y to -x", 'z', {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m, a;
        // Each comparison yields 0 or 1, so 'y' becomes (0, 1, 0).
        D3DXVECTOR3 axis(c.axis == 'x', c.axis == 'y', c.axis == 'z');
        // Exactly one of the three runs for the letters in the table; a new row with some other
        // letter would run none of them.
        if (c.axis == 'x') D3DXMatrixRotationX(&m, kHalfPi);
        if (c.axis == 'y') D3DXMatrixRotationY(&m, kHalfPi);
        if (c.axis == 'z') D3DXMatrixRotationZ(&m, kHalfPi);
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &c.in, &m);
        ExpectVecNear(c.want, out, 1e-6f, c.name);
        // The axis form and the quaternion form agree (a non-unit axis is normalised).
        D3DXVECTOR3 longAxis = axis * 3.0f;
        D3DXMatrixRotationAxis(&a, &longAxis, kHalfPi);
        ExpectMatrixNear(m, a, 1e-6f, c.name);
        D3DXQUATERNION q;
        // Unlike the axis matrix above, the quaternion is given the unit axis, so this checks the
        // conversion to a matrix and not the normalising.
        D3DXQuaternionRotationAxis(&q, &axis, kHalfPi);
        D3DXMatrixRotationQuaternion(&a, &q);
        ExpectMatrixNear(m, a, 1e-6f, c.name);
    }
    D3DXMATRIX m;
    D3DXVECTOR3 zero(0, 0, 0);
    // A zero axis has no direction to normalise. The expected answer is no rotation at all,
    // despite the angle of 1, instead of a matrix full of NaN.
    D3DXMatrixRotationAxis(&m, &zero, 1.0f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
}

TEST(D3dxMath, YawPitchRollIsRollThenPitchThenYaw) {
    D3DXMATRIX m;
    // Three equal quarter turns keep every result on an axis, so the order of the turns can be
    // followed by hand.
    D3DXMatrixRotationYawPitchRoll(&m, kHalfPi, kHalfPi, kHalfPi);
    // +x: roll to +y, pitch to +z, yaw to +x.
    D3DXVECTOR3 p(1, 0, 0), out;
    D3DXVec3TransformCoord(&out, &p, &m);
    ExpectVecNear(D3DXVECTOR3(1, 0, 0), out, 1e-6f, "x");
    // +y: roll to -x, pitch keeps -x, yaw to +z.
    p = D3DXVECTOR3(0, 1, 0);
    D3DXVec3TransformCoord(&out, &p, &m);
    ExpectVecNear(D3DXVECTOR3(0, 0, 1), out, 1e-6f, "y");

    D3DXQUATERNION q;
    D3DXMATRIX qm;
    // Three different angles, one of them negative and none a quarter turn, so that swapping two
    // arguments or a sign between the quaternion and the matrix form cannot cancel out.
    D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.4f, 1.1f);
    D3DXMatrixRotationQuaternion(&qm, &q);
    D3DXMatrixRotationYawPitchRoll(&m, 0.3f, -0.4f, 1.1f);
    ExpectMatrixNear(m, qm, 1e-6f, "quaternion form");
    D3DXQUATERNION back;
    D3DXQuaternionRotationMatrix(&back, &m);
    // A quaternion and its negation describe the same rotation, and the extraction may return
    // either. The sign is aligned on w first, or a correct result could fail the comparison.
    if (back.w * q.w < 0) back = D3DXQUATERNION(-back.x, -back.y, -back.z, -back.w);
    EXPECT_NEAR(back.x, q.x, 1e-5f);
    EXPECT_NEAR(back.w, q.w, 1e-5f);
}

TEST(D3dxMath, QuaternionProductMatchesMatrixOrder) {
    // Two different axes are needed because rotations about one shared axis commute, and then the
    // order of the product would not show.
    D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0);
    D3DXQUATERNION q1, q2, q;
    D3DXQuaternionRotationAxis(&q1, &ax, 0.7f);
    D3DXQuaternionRotationAxis(&q2, &ay, -1.2f);
    // The first operand acts first, just as in the matrix product below. The textbook quaternion
    // product has the opposite order, so swapping the arguments would break this match.
    D3DXQuaternionMultiply(&q, &q1, &q2);
    D3DXMATRIX m1, m2, want, got;
    D3DXMatrixRotationQuaternion(&m1, &q1);
    D3DXMatrixRotationQuaternion(&m2, &q2);
    D3DXMatrixMultiply(&want, &m1, &m2);
    D3DXMatrixRotationQuaternion(&got, &q);
    ExpectMatrixNear(want, got, 1e-6f, "q1 then q2");

    D3DXQUATERNION id, s;
    D3DXQuaternionIdentity(&id);
    // Halfway from no rotation to -1.2 about y must be -0.6 about y: y = sin(-0.3) = -0.2955 and w
    // = cos(0.3) = 0.9553.
    D3DXQuaternionSlerp(&s, &id, &q2, 0.5f);
    D3DXQUATERNION half;
    D3DXQuaternionRotationAxis(&half, &ay, -0.6f);
    EXPECT_NEAR(s.y, half.y, 1e-6f);
    EXPECT_NEAR(s.w, half.w, 1e-6f);
}

TEST(D3dxMath, InverseAndDeterminant) {
    // Scale and translation by hand.
    D3DXMATRIX m(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 2, 4, 8, 1), inv;
    float det = 0;
    // ASSERT stops the test here, since the checks below would read an inverse that was never
    // produced.
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    // The determinant is the product of the scales, 2 * 4 * 8; the translation has no part in it.
    EXPECT_FLOAT_EQ(det, 64.0f);
    // The inverse divides the negated translation by the scales: -2 / 2, -4 / 4 and -8 / 8 each
    // give -1.
    ExpectMatrixNear(D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -1, -1, -1, 1), inv, 1e-7f, "diag");

    // A general matrix (a projection times a view): M * M^-1 = I.
    D3DXMATRIX v, p, vp;
    D3DXVECTOR3 eye(3, 7, -11), at(1, 0, 2), up(0, 1, 0);
    D3DXMatrixLookAtLH(&v, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&p, 0.8f, 1.3f, 1, 100);
    D3DXMatrixMultiply(&vp, &v, &p);
    // A null determinant pointer is allowed for callers that need only the inverse.
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &vp), nullptr);
    // The tolerance is wider here, as rounding builds up over two matrix products and a general
    // inverse.
    ExpectMatrixNear(Identity(), vp * inv, 1e-4f, "vp * inv");

    // Singular: refused, output untouched, determinant 0.
    D3DXMATRIX flat(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1), out = Identity();
    // Set to 7 so that the 0 expected below must have been written by the call. The second row of
    // flat is all zeros, which makes it singular.
    det = 7;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
    // The output held the identity before the call, so finding it again shows that the refused
    // inverse wrote nothing.
    EXPECT_TRUE(D3DXMatrixIsIdentity(&out));
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&m), 64.0f);

    D3DXMATRIX t;
    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // With sixteen different values each element can be traced: the 2 at row 0, column 1 moves to
    // row 1, column 0.
    D3DXMatrixTranspose(&t, &a);
    EXPECT_EQ(t, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
}

TEST(D3dxMath, VectorFunctions) {
    D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), out;
    // Swapping the operands would give (0, 0, -1), so this fixes the sign convention that plane
    // normals rely on.
    D3DXVec3Cross(&out, &x, &y);
    EXPECT_EQ(out, D3DXVECTOR3(0, 0, 1));
    D3DXVECTOR3 a(3, 4, 0), b(-2, 1, 5);
    EXPECT_EQ(D3DXVec3Length(&a), 5.0f);
    EXPECT_EQ(D3DXVec3LengthSq(&a), 25.0f);
    // 3 * -2 + 4 * 1 + 0 * 5 = -2.
    EXPECT_EQ(D3DXVec3Dot(&a, &b), -2.0f);
    D3DXVec3Add(&out, &a, &b);
    EXPECT_EQ(out, D3DXVECTOR3(1, 5, 5));
    D3DXVec3Subtract(&out, &a, &b);
    EXPECT_EQ(out, D3DXVECTOR3(5, 3, -5));
    D3DXVec3Scale(&out, &a, 0.5f);
    EXPECT_EQ(out, D3DXVECTOR3(1.5f, 2, 0));
    // Each component is a + 0.5 * (b - a), for example 3 + 0.5 * (-2 - 3) = 0.5.
    D3DXVec3Lerp(&out, &a, &b, 0.5f);
    EXPECT_EQ(out, D3DXVECTOR3(0.5f, 2.5f, 2.5f));
    // Works component by component and does not pick the shorter vector: the result mixes x and y
    // from b with z from a.
    D3DXVec3Minimize(&out, &a, &b);
    EXPECT_EQ(out, D3DXVECTOR3(-2, 1, 0));
    D3DXVec3Maximize(&out, &a, &b);
    EXPECT_EQ(out, D3DXVECTOR3(3, 4, 5));
    D3DXVECTOR3 n(0, 3, 4);
    D3DXVec3Normalize(&out, &n);
    EXPECT_EQ(out, D3DXVECTOR3(0, 0.6f, 0.8f));
}

TEST(D3dxMath, ZeroAndNanVectorsNormaliseToZero) {
    const float nan = std::nanf("");
    // Negative zero equals zero in comparisons, but NaN fails every ordered comparison. A guard
    // that only asks whether the length is zero or less would let the third case through.
    D3DXVECTOR3 cases3[] = {{0, 0, 0}, {-0.0f, 0, 0}, {nan, 1, 0}};
    for (const D3DXVECTOR3& v : cases3) {
        // Preset to 9 so that an output left unwritten fails. A NaN result fails too, since NaN
        // never equals anything.
        D3DXVECTOR3 out(9, 9, 9);
        D3DXVec3Normalize(&out, &v);
        EXPECT_EQ(out, D3DXVECTOR3(0, 0, 0));
    }
    D3DXVECTOR2 z2(0, 0), o2(1, 1);
    D3DXVec2Normalize(&o2, &z2);
    EXPECT_EQ(o2, D3DXVECTOR2(0, 0));
    D3DXVECTOR4 z4(0, 0, 0, 0), o4(1, 1, 1, 1);
    D3DXVec4Normalize(&o4, &z4);
    EXPECT_EQ(o4, D3DXVECTOR4(0, 0, 0, 0));
    D3DXQUATERNION zq(0, 0, 0, 0), oq;
    // For the quaternion, and for the plane below, only the absence of NaN is required; the value
    // itself is left open.
    D3DXQuaternionNormalize(&oq, &zq);
    EXPECT_FALSE(std::isnan(oq.w));
    // A plane is scaled by the length of its normal, here 0, while d is 3, so the division has to
    // be guarded even though d is not zero.
    D3DXPLANE zp(0, 0, 0, 3), op;
    D3DXPlaneNormalize(&op, &zp);
    EXPECT_FALSE(std::isnan(op.d));
}

TEST(D3dxMath, Transforms) {
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 10, 20, 30);
    D3DXVECTOR3 p(1, 2, 3), out;
    D3DXVec3TransformCoord(&out, &p, &t);
    EXPECT_EQ(out, D3DXVECTOR3(11, 22, 33));
    D3DXVec3TransformNormal(&out, &p, &t);   // directions ignore the translation
    EXPECT_EQ(out, D3DXVECTOR3(1, 2, 3));
    D3DXVECTOR4 o4;
    // The four-component form keeps w, which is 1 because the point is taken as (x, y, z, 1) and a
    // translation does not change it.
    D3DXVec3Transform(&o4, &p, &t);
    EXPECT_EQ(o4, D3DXVECTOR4(11, 22, 33, 1));
    // A projection leaves w = z; TransformCoord divides by it.
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, kHalfPi, 1.0f, 1.0f, 11.0f);
    D3DXVECTOR3 q(2, 4, 4);
    // With both scales 1, q = 1.1 and qn = -1.1, the point becomes (2, 4, 3.3, 4) before the
    // divide and (0.5, 1, 0.825) after it.
    D3DXVec3TransformCoord(&out, &q, &proj);
    ExpectVecNear(D3DXVECTOR3(0.5f, 1.0f, (4.4f - 1.1f) / 4.0f), out, 1e-6f, "projected");
    D3DXVECTOR4 v4(2, 4, 4, 1);
    // No divide happens here, so w still holds the view depth 4.
    D3DXVec4Transform(&o4, &v4, &proj);
    EXPECT_NEAR(o4.w, 4.0f, 1e-6f);
    D3DXVECTOR2 p2(1, 2), o2;
    // A 2D point is moved by x and y only; the 30 along z has no place in the result.
    D3DXVec2TransformCoord(&o2, &p2, &t);
    EXPECT_EQ(o2, D3DXVECTOR2(11, 22));
}

TEST(D3dxMath, Planes) {
    // Counter-clockwise seen from above in a left-handed frame: the normal points up.
    D3DXVECTOR3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 0), pt(5, 3, 2);
    D3DXPLANE ground;
    // The normal is (b - a) x (c - a) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Listing the points the
    // other way round would turn it downward.
    D3DXPlaneFromPoints(&ground, &a, &b, &c);
    EXPECT_EQ(ground, D3DXPLANE(0, 1, 0, 0));
    // DotCoord adds d and DotNormal leaves it out. The ground has d = 0, so both give the height
    // 3, as does the four-component form below.
    EXPECT_EQ(D3DXPlaneDotCoord(&ground, &pt), 3.0f);
    EXPECT_EQ(D3DXPlaneDotNormal(&ground, &pt), 3.0f);
    D3DXVECTOR4 h(5, 3, 2, 0);
    EXPECT_EQ(D3DXPlaneDot(&ground, &h), 3.0f);

    D3DXVECTOR3 raised(0, 2, 0), up(0, 1, 0);
    D3DXPLANE p2;
    // d is minus the dot product of normal and point, -2, so that the raised point itself gives 0.
    D3DXPlaneFromPointNormal(&p2, &raised, &up);
    EXPECT_EQ(p2, D3DXPLANE(0, 1, 0, -2));
    D3DXPLANE big(0, 2, 0, 4), n;
    // d is divided by the normal's length along with the normal, 4 / 2 = 2; otherwise the plane
    // would move.
    D3DXPlaneNormalize(&n, &big);
    EXPECT_EQ(n, D3DXPLANE(0, 1, 0, 2));

    D3DXVECTOR3 l1(0, 10, 0), l2(0, 5, 5), hit(9, 9, 9);
    // The line is unbounded: from (0, 10, 0) it goes down 5 and forward 5 per step, so it meets
    // the ground at step 2, beyond l2, at (0, 0, 10).
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &ground, &l1, &l2), nullptr);
    ExpectVecNear(D3DXVECTOR3(0, 0, 10), hit, 1e-5f, "line meets ground");
    D3DXVECTOR3 f1(0, 1, 0), f2(5, 1, 5);
    // Reset because the successful call above wrote to it. The parallel line at height 1 has no
    // meeting point, and the 9s prove that the output stays untouched.
    hit = D3DXVECTOR3(9, 9, 9);
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &ground, &f1, &f2), nullptr);
    EXPECT_EQ(hit, D3DXVECTOR3(9, 9, 9));
}

TEST(D3dxMath, ColourPacking) {
    // The packed form holds alpha, red, green and blue from the top byte down: FF, 80, 00, FF.
    // 0x80 is 128, hence the red of 128 / 255.
    D3DXCOLOR c(0xFF8000FFu);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_NEAR(c.r, 128.0f / 255.0f, 1e-7f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(c), 0xFF8000FFu);
    // The constructor takes red first but the packed value starts with alpha. 2.0 clamps to FF,
    // -1.0 to 00, and 0.5 * 255 = 127.5 rounds up to 0x80.
    EXPECT_EQ(static_cast<uint32_t>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);   // clamped, rounded
    D3DXCOLOR black(0, 0, 0, 1), white(1, 1, 1, 1), mid;
    D3DXColorLerp(&mid, &black, &white, 0.25f);
    EXPECT_EQ(mid, D3DXCOLOR(0.25f, 0.25f, 0.25f, 1));
}
