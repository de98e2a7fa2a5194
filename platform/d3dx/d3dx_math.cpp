// Vector and matrix maths with the utility library's conventions (row vectors, left-handed).
// Every function computes into locals first, so outputs may alias inputs.
#include "platform/d3dx/d3dx_math.h"

#include <cmath>
#include <cstring>

// ---- D3DXMATRIX operators ----

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b) {
    // Passing this as both output and input works because the product is built in a temporary; m
    // *= m is fine for the same reason.
    D3DXMatrixMultiply(this, this, &b);
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] += b.m[r][c];
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] -= b.m[r][c];
    return *this;
}
// Scales all sixteen elements, the last row and column included, so this is not the same as
// applying a scaling transform.
D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] *= f;
    return *this;
}
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &b);
    return out;
}
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& b) const {
    D3DXMATRIX out = *this;
    return out += b;
}
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& b) const {
    D3DXMATRIX out = *this;
    return out -= b;
}
D3DXMATRIX D3DXMATRIX::operator*(float f) const {
    D3DXMATRIX out = *this;
    return out *= f;
}
// Exact comparison with no tolerance. A matrix holding a NaN is not equal even to itself, while 0
// and -0 count as equal.
bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != b.m[r][c]) return false;
    return true;
}

// ---- D3DXCOLOR ----

D3DXCOLOR::D3DXCOLOR(uint32_t argb) {
    // The packed order is alpha, red, green, blue from the top byte down: 0xFF800000 gives a = 1,
    // r = 128/255 or about 0.502, and g and b = 0.
    const float k = 1.0f / 255.0f;
    a = static_cast<float>((argb >> 24) & 0xFF) * k;
    r = static_cast<float>((argb >> 16) & 0xFF) * k;
    g = static_cast<float>((argb >> 8) & 0xFF) * k;
    b = static_cast<float>(argb & 0xFF) * k;
}

// Clamps to 0..1 and rounds to the nearest byte, so 0.5 gives 127.5 + 0.5 = 128. Clamping comes
// before the cast because converting an out-of-range float to an integer is undefined.
static uint32_t PackUnit(float f) {
    if (!(f > 0.0f)) return 0;   // also NaN
    if (f >= 1.0f) return 255;
    return static_cast<uint32_t>(f * 255.0f + 0.5f);
}

// Packs in the layout the uint32_t constructor reads, so a colour made from a packed value packs
// back to the same value. Components outside 0..1 lose their excess here.
D3DXCOLOR::operator uint32_t() const {
    return (PackUnit(a) << 24) | (PackUnit(r) << 16) | (PackUnit(g) << 8) | PackUnit(b);
}

// ---- 2D vectors ----

float D3DXVec2LengthSq(const D3DXVECTOR2* pV) { return pV->x * pV->x + pV->y * pV->y; }
float D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(D3DXVec2LengthSq(pV)); }
float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// The z part of the 3D cross product: positive when b lies counterclockwise from a with y up. For
// (1,0) and (0,1) it is 1; swapping the arguments flips the sign.
float D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *pOut = D3DXVECTOR2(a->x + b->x, a->y + b->y);
    return pOut;
}
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *pOut = D3DXVECTOR2(a->x - b->x, a->y - b->y);
    return pOut;
}
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* v, float s) {
    *pOut = D3DXVECTOR2(v->x * s, v->y * s);
    return pOut;
}
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* v) {
    float len = D3DXVec2Length(v);
    // Written as a negated test so that a NaN length also lands here. Zero vectors, and vectors so
    // long that their squares overflow to infinity, give the zero vector instead of NaNs.
    if (!(len > 0.0f) || !std::isfinite(len))
        *pOut = D3DXVECTOR2(0.0f, 0.0f);
    else
        *pOut = D3DXVECTOR2(v->x / len, v->y / len);
    return pOut;
}
// s is not clamped: 0 gives a, 1 gives b up to rounding, and values outside that range extrapolate
// along the same line.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* a, const D3DXVECTOR2* b, float s) {
    *pOut = D3DXVECTOR2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
    return pOut;
}
// Works per component, so the result may be neither input: (1,5) and (3,2) give (1,2). That is
// what growing a bounding box needs.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *pOut = D3DXVECTOR2(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y);
    return pOut;
}
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* a, const D3DXVECTOR2* b) {
    *pOut = D3DXVECTOR2(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y);
    return pOut;
}
// Treats v as the point (x, y, 0, 1), so the third row of M plays no part and the fourth adds the
// translation. Dividing by w makes projection matrices work; for an affine matrix w is 1. The
// division is unconditional, so M must not send the point to w = 0.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* v, const D3DXMATRIX* M) {
    float x = v->x * M->_11 + v->y * M->_21 + M->_41;
    float y = v->x * M->_12 + v->y * M->_22 + M->_42;
    float w = v->x * M->_14 + v->y * M->_24 + M->_44;
    *pOut = D3DXVECTOR2(x / w, y / w);
    return pOut;
}
// For directions: the translation row is left out and nothing is divided by w. The length changes
// with any scale in M.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* v, const D3DXMATRIX* M) {
    float x = v->x * M->_11 + v->y * M->_21;
    float y = v->x * M->_12 + v->y * M->_22;
    *pOut = D3DXVECTOR2(x, y);
    return pOut;
}

// ---- 3D vectors ----

float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3LengthSq(v)); }
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
// The order matters: swapping a and b negates the result. X cross Y gives Z, and parallel or zero
// inputs give the zero vector.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *pOut = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return pOut;
}
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *pOut = D3DXVECTOR3(a->x + b->x, a->y + b->y, a->z + b->z);
    return pOut;
}
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *pOut = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
    return pOut;
}
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* v, float s) {
    *pOut = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
    return pOut;
}
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* v) {
    float len = D3DXVec3Length(v);
    // Same rule as the 2D version. The axis rotation and plane code below receives this zero
    // vector when its input has no direction.
    if (!(len > 0.0f) || !std::isfinite(len))
        *pOut = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    else
        *pOut = D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
    return pOut;
}
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
    *pOut = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return pOut;
}
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *pOut = D3DXVECTOR3(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->z < b->z ? a->z : b->z);
    return pOut;
}
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *pOut = D3DXVECTOR3(a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y, a->z > b->z ? a->z : b->z);
    return pOut;
}
// Takes v as a point with w = 1 and projects back by dividing by the transformed w, which must not
// be zero. With a perspective matrix the result is in clip space after the divide; use
// D3DXVec3Transform when w itself is needed.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* v, const D3DXMATRIX* M) {
    float x = v->x * M->_11 + v->y * M->_21 + v->z * M->_31 + M->_41;
    float y = v->x * M->_12 + v->y * M->_22 + v->z * M->_32 + M->_42;
    float z = v->x * M->_13 + v->y * M->_23 + v->z * M->_33 + M->_43;
    float w = v->x * M->_14 + v->y * M->_24 + v->z * M->_34 + M->_44;
    *pOut = D3DXVECTOR3(x / w, y / w, z / w);
    return pOut;
}
// Uses only the upper 3x3 part, as if w were 0, so moving an object leaves its directions alone.
// Under uneven scaling a surface normal stays perpendicular only if M is the inverse transpose of
// the matrix used for the points.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* v, const D3DXMATRIX* M) {
    float x = v->x * M->_11 + v->y * M->_21 + v->z * M->_31;
    float y = v->x * M->_12 + v->y * M->_22 + v->z * M->_32;
    float z = v->x * M->_13 + v->y * M->_23 + v->z * M->_33;
    *pOut = D3DXVECTOR3(x, y, z);
    return pOut;
}
// Widens the point with w = 1 and keeps the transformed w undivided, unlike
// D3DXVec3TransformCoord.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* v, const D3DXMATRIX* M) {
    D3DXVECTOR4 v4(v->x, v->y, v->z, 1.0f);
    return D3DXVec4Transform(pOut, &v4, M);
}

// ---- 4D vectors ----

float D3DXVec4LengthSq(const D3DXVECTOR4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
float D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(D3DXVec4LengthSq(v)); }
float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    *pOut = *a + *b;
    return pOut;
}
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    *pOut = *a - *b;
    return pOut;
}
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* v, float s) {
    *pOut = *v * s;
    return pOut;
}
// The length includes w, so this is not the divide by w that turns a homogeneous point into a 3D
// one.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* v) {
    float len = D3DXVec4Length(v);
    if (!(len > 0.0f) || !std::isfinite(len))
        *pOut = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    else
        *pOut = D3DXVECTOR4(v->x / len, v->y / len, v->z / len, v->w / len);
    return pOut;
}
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* a, const D3DXVECTOR4* b, float s) {
    *pOut = D3DXVECTOR4(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z),
                        a->w + s * (b->w - a->w));
    return pOut;
}
// The vector is a row on the left, so each output is v against one column of M and the translation
// sits in the fourth row. All four sums are finished before pOut is written, since pOut may be v.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* v, const D3DXMATRIX* M) {
    float x = v->x * M->_11 + v->y * M->_21 + v->z * M->_31 + v->w * M->_41;
    float y = v->x * M->_12 + v->y * M->_22 + v->z * M->_32 + v->w * M->_42;
    float z = v->x * M->_13 + v->y * M->_23 + v->z * M->_33 + v->w * M->_43;
    float w = v->x * M->_14 + v->y * M->_24 + v->z * M->_34 + v->w * M->_44;
    *pOut = D3DXVECTOR4(x, y, z, w);
    return pOut;
}

// ---- Matrices ----

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return pOut;
}

// Exact, through the matrix comparison: a product that should come back to identity but carries a
// rounding error of one bit answers false.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* pM) {
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    return *pM == id;
}

// With row vectors, v * (a * b) applies a first and b second. Swapping the arguments generally
// gives a different transform.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                        a->m[r][3] * b->m[3][c];
    *pOut = t;
    return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
    // Writing straight into pOut would overwrite elements still to be read when pOut and pM are
    // the same matrix.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[r][c] = pM->m[c][r];
    *pOut = t;
    return pOut;
}

// Cofactor expansion by 2x2 minors of the top and bottom row pairs; done in double so the
// inverse of a well-conditioned float matrix is as good as float allows.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM) {
    // Besides the precision, this copy lets pOut be pM, because the source is not read again after
    // it.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = pM->m[r][c];

    // s0 to s5 are the minors of rows 0 and 1, c0 to c5 those of rows 2 and 3. Indices that add up
    // to 5 cover complementary columns: s0 uses columns 0 and 1, c5 uses 2 and 3. The determinant
    // sums exactly these pairs.
    double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // For a scaling by 2, 3 and 4, s0 = 6 and c5 = 4 while the other products vanish, so det is
    // 24.
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Stored before the singular test, so the caller gets the value even when no inverse exists.
    // D3DXMatrixDeterminant depends on this order.
    if (pDeterminant) *pDeterminant = static_cast<float>(det);
    // Failure returns null and leaves pOut untouched. Only an exact zero or a non-finite value is
    // refused; a nearly singular matrix is still inverted, with large elements.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    double k = 1.0 / det;

    double inv[4][4];
    // The transposed cofactors over the determinant. The first two columns use the c minors and
    // the last two the s minors, because removing row 0 or 1 leaves rows 2 and 3 whole, and the
    // other way round. In the scaling example this element is 3 * 4 / 24 = 0.5.
    inv[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
    inv[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
    inv[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
    inv[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
    inv[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
    inv[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
    inv[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
    inv[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
    inv[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
    inv[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
    inv[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
    inv[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
    inv[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
    inv[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
    inv[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
    inv[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pOut->m[r][c] = static_cast<float>(inv[r][c]);
    return pOut;
}

float D3DXMatrixDeterminant(const D3DXMATRIX* pM) {
    D3DXMATRIX scratch;
    float det = 0.0f;
    // The return value is ignored on purpose: a singular matrix returns null but has already
    // stored its determinant. The inverse is computed and thrown away, so call D3DXMatrixInverse
    // directly when both are wanted.
    D3DXMatrixInverse(&scratch, &det, pM);
    return det;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
    *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return pOut;
}

// The offset goes in the fourth row, where a row vector with w = 1 picks it up; directions with w
// = 0 are not affected.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return pOut;
}

// Angles are in radians here and in the other rotation builders. A positive quarter turn takes +Y
// to +Z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return pOut;
}

// A positive quarter turn takes +Z to +X, which is why the minus sign sits in the first row here
// and not in the third.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return pOut;
}

// A positive quarter turn takes +X to +Y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pAxis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pAxis);
    // An axis without direction means no rotation. Without this test the zero axis would leave
    // cos(angle) on the diagonal, which scales instead of rotating.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return D3DXMatrixIdentity(pOut);
    // The axis-angle formula in terms of t = 1 - cos. For the axis (0,0,1) the corner element
    // becomes t + c = 1 and the rest reduces to D3DXMatrixRotationZ.
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    // Left-handed: a positive angle turns clockwise looking along the axis toward the origin,
    // the same sense as RotationX/Y/Z for the unit axes.
    *pOut = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                       t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                       t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                       0, 0, 0, 1);
    return pOut;
}

// Expects a unit quaternion and does not normalise it; another length would distort the result.
// Each term is a product of two components, so q and -q give the same matrix. A quarter turn about
// Z has z = w = 0.7071, so the first row becomes (0, 1, 0), as in D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                       2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                       2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                       0, 0, 0, 1);
    return pOut;
}

// Roll about Z is applied first, then pitch about X, then yaw about Y, so the factors stand in
// that order from left to right. Note that the parameters come in the opposite order.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll) {
    D3DXMATRIX rz, rx, ry;
    D3DXMatrixRotationZ(&rz, roll);
    D3DXMatrixRotationX(&rx, pitch);
    D3DXMatrixRotationY(&ry, yaw);
    D3DXMatrixMultiply(pOut, &rz, &rx);
    return D3DXMatrixMultiply(pOut, pOut, &ry);
}

// Rows of the basis as columns, the eye's translation against each axis in the last row.
static D3DXMATRIX* LookAtFromAxes(D3DXMATRIX* pOut, const D3DXVECTOR3& x, const D3DXVECTOR3& y,
                                  const D3DXVECTOR3& z, const D3DXVECTOR3& eye) {
    *pOut = D3DXMATRIX(x.x, y.x, z.x, 0,
                       x.y, y.y, z.y, 0,
                       x.z, y.z, z.z, 0,
                       -D3DXVec3Dot(&x, &eye), -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
    return pOut;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
    D3DXVECTOR3 eye = *pEye, at = *pAt, up = *pUp;
    // z points from the eye to the target, so what lies ahead gets positive depth. With the eye at
    // (0,0,-5) looking at the origin, z is (0,0,1) and the last row holds 5: the origin lands 5
    // units ahead.
    D3DXVECTOR3 z = at - eye, x, y;
    D3DXVec3Normalize(&z, &z);
    D3DXVec3Cross(&x, &up, &z);
    // Needed because up is seldom perpendicular to z, which shortens the cross product. If up is
    // parallel to z, or eye equals at, x becomes zero and so does y, and the matrix is singular.
    D3DXVec3Normalize(&x, &x);
    // Already unit length, as z and x are perpendicular unit vectors. This is the up direction
    // corrected to be square to the view.
    D3DXVec3Cross(&y, &z, &x);
    return LookAtFromAxes(pOut, x, y, z, eye);
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
    D3DXVECTOR3 eye = *pEye, at = *pAt, up = *pUp;
    // The only difference from the left-handed version: z points back toward the eye, so what lies
    // ahead has negative depth. With the eye at (0,0,5) looking at the origin, the origin lands at
    // z = -5.
    D3DXVECTOR3 z = eye - at, x, y;
    D3DXVec3Normalize(&z, &z);
    D3DXVec3Cross(&x, &up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVec3Cross(&y, &z, &x);
    return LookAtFromAxes(pOut, x, y, z, eye);
}

// fovy is the full vertical angle in radians and aspect is width over height. A quarter-turn angle
// gives ys = 1, and at aspect 2 xs is 0.5. aspect must not be zero, and zn and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf) {
    float ys = 1.0f / std::tan(fovy * 0.5f);
    float xs = ys / aspect;
    // Depth after the divide is q * (z - zn) / z, which is 0 at zn and 1 at zf. The lone 1 in the
    // third row copies view depth into w, which makes distant things smaller.
    float q = zf / (zf - zn);
    *pOut = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
    return pOut;
}

// w and h are the size of the view at the near plane, so changing zn alone also changes the field
// of view. Depth is mapped as in the field-of-view version.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf) {
    float q = zf / (zf - zn);
    *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
    return pOut;
}

// No perspective: w stays 1 and depth runs linearly from 0 at zn to 1 at zf. x from -w/2 to w/2
// fills -1 to 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf) {
    *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return pOut;
}

// Maps l to -1 and r to 1, b to -1 and t to 1. For l = 0 and r = 640 the x scale is 2/640 and the
// offset -1. Passing b = 480 and t = 0 gives a y axis that grows downward. Opposite edges must
// differ.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn,
                                       float zf) {
    *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0,
                       (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return pOut;
}

// ---- Planes ----

float D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}
// Takes v as a point with w = 1. The result is the signed distance from the plane when the normal
// has unit length, otherwise that distance times the normal's length; positive is the side the
// normal points to.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}
// Takes v as a direction, so d does not count. Zero means v runs parallel to the plane.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* p) {
    // The length comes from the normal alone, but d is divided by it too, or the plane would move:
    // (0,2,0,-6) becomes (0,1,0,-3), still y = 3.
    float len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (!(len > 0.0f) || !std::isfinite(len))
        *pOut = D3DXPLANE(0, 0, 0, 0);
    else
        *pOut = D3DXPLANE(p->a / len, p->b / len, p->c / len, p->d / len);
    return pOut;
}

// d is chosen so that the point gives zero: (0,3,0) with normal (0,1,0) gives d = -3. The normal
// is used at its own length, so distances are true only if it is a unit vector.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal) {
    D3DXVECTOR3 n = *pNormal;
    *pOut = D3DXPLANE(n.x, n.y, n.z, -D3DXVec3Dot(pPoint, &n));
    return pOut;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3) {
    D3DXVECTOR3 e1 = *p2 - *p1, e2 = *p3 - *p1, n;
    D3DXVECTOR3 origin = *p1;
    // The winding of the points decides the side: (0,0,0), (1,0,0), (0,1,0) give +Z, and swapping
    // the last two gives -Z. Points on one line have no normal, and the plane comes out all zeros.
    D3DXVec3Cross(&n, &e1, &e2);
    D3DXVec3Normalize(&n, &n);
    return D3DXPlaneFromPointNormal(pOut, &origin, &n);
}

// Meets the infinite line through v1 and v2, not just the stretch between them. For the plane y =
// 3 and a line from (0,0,0) to (0,6,0), denom is 6 and t is 3/6, giving (0,3,0).
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* p, const D3DXVECTOR3* v1,
                                    const D3DXVECTOR3* v2) {
    D3DXVECTOR3 a = *v1, dir = *v2 - *v1;
    float denom = D3DXPlaneDotNormal(p, &dir);
    // A parallel line returns null with pOut untouched, even if it lies in the plane. The test is
    // exact, so an almost parallel line gives a very distant point.
    if (denom == 0.0f) return nullptr;
    float t = -D3DXPlaneDotCoord(p, &a) / denom;
    *pOut = a + dir * t;
    return pOut;
}

// Multiplies the four coefficients as a plain row vector. To carry a plane along with points moved
// by some matrix, M must be the inverse transpose of that matrix. The result is not normalised
// again.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* p, const D3DXMATRIX* M) {
    D3DXVECTOR4 v(p->a, p->b, p->c, p->d), r;
    D3DXVec4Transform(&r, &v, M);
    *pOut = D3DXPLANE(r.x, r.y, r.z, r.w);
    return pOut;
}

// ---- Quaternions ----

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
    *pOut = D3DXQUATERNION(0, 0, 0, 1);
    return pOut;
}
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionDot(q, q)); }

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* q) {
    float len = D3DXQuaternionLength(q);
    // A quaternion without length becomes all zeros, not the identity.
    if (!(len > 0.0f) || !std::isfinite(len))
        *pOut = D3DXQUATERNION(0, 0, 0, 0);
    else
        *pOut = D3DXQUATERNION(q->x / len, q->y / len, q->z / len, q->w / len);
    return pOut;
}

// For a unit quaternion this is the inverse rotation; for other lengths it would still need
// dividing by the squared length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* q) {
    *pOut = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return pOut;
}

// The Hamilton product q2 q1: q1's rotation first, then q2's.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2) {
    // The inputs are swapped here, so the plain product a * b below matches D3DXMatrixMultiply's
    // order of first q1, then q2. Being copies, they also let pOut be either input.
    const D3DXQUATERNION a = *q2, b = *q1;
    *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                           a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return pOut;
}

// Half the angle is used because a quaternion acts twice on a vector: a quarter turn about Z gives
// (0, 0, 0.7071, 0.7071). A zero axis leaves only w = cos(angle/2), which is in general not unit
// length.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pAxis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, pAxis);
    float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    *pOut = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, c);
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float yaw, float pitch, float roll) {
    D3DXQUATERNION qz, qx, qy;
    D3DXVECTOR3 ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
    D3DXQuaternionRotationAxis(&qz, &az, roll);
    D3DXQuaternionRotationAxis(&qx, &ax, pitch);
    D3DXQuaternionRotationAxis(&qy, &ay, yaw);
    // Same order as the matrix version: roll, then pitch, then yaw, so both describe the same
    // rotation.
    D3DXQuaternionMultiply(pOut, &qz, &qx);
    return D3DXQuaternionMultiply(pOut, pOut, &qy);
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* M) {
    // For a pure rotation this is 4w² - 1. M must have no scale, since nothing here removes it.
    // The branches choose a component that is not small, because the other three are divided by
    // it.
    float tr = M->_11 + M->_22 + M->_33;
    D3DXQUATERNION q;
    if (tr > 0.0f) {
        // s is four times the chosen component in each branch. The identity has trace 3, so s = 4
        // and w = 1. Differences across the diagonal give products with w, sums give products of
        // two axis parts.
        float s = std::sqrt(tr + 1.0f) * 2.0f;
        q = D3DXQUATERNION((M->_23 - M->_32) / s, (M->_31 - M->_13) / s, (M->_12 - M->_21) / s, 0.25f * s);
    } else if (M->_11 > M->_22 && M->_11 > M->_33) {
        // A half turn about X has trace -1 and w = 0, so the first branch could not divide. Here
        // the root is 2, s is 4 and x is 1.
        float s = std::sqrt(1.0f + M->_11 - M->_22 - M->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (M->_12 + M->_21) / s, (M->_13 + M->_31) / s, (M->_23 - M->_32) / s);
    } else if (M->_22 > M->_33) {
        float s = std::sqrt(1.0f + M->_22 - M->_11 - M->_33) * 2.0f;
        q = D3DXQUATERNION((M->_12 + M->_21) / s, 0.25f * s, (M->_23 + M->_32) / s, (M->_31 - M->_13) / s);
    } else {
        float s = std::sqrt(1.0f + M->_33 - M->_11 - M->_22) * 2.0f;
        q = D3DXQUATERNION((M->_13 + M->_31) / s, (M->_23 + M->_32) / s, 0.25f * s, (M->_12 - M->_21) / s);
    }
    *pOut = q;
    return pOut;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* q1,
                                    const D3DXQUATERNION* q2, float t) {
    D3DXQUATERNION a = *q1, b = *q2;
    float d = D3DXQuaternionDot(&a, &b);
    if (d < 0.0f) {   // take the short way round
        // q and -q are the same rotation, so negating one input changes only the path taken.
        b = D3DXQUATERNION(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    float k0, k1;
    // Near d = 1 the sine below goes to zero and the weights to 0/0, and rounding can push d above
    // 1, where acos gives NaN. The limit is about 0.032 radians, where the blend's length stays
    // very close to 1; it is not normalised.
    if (d > 0.9995f) {   // nearly the same: straight blend
        k0 = 1.0f - t;
        k1 = t;
    } else {
        float th = std::acos(d), s = std::sin(th);
        // The weights keep unit inputs at unit length and the turning speed even. For d = 0 and t
        // = 0.5 both are sin(45°) / 1 = 0.7071.
        k0 = std::sin((1.0f - t) * th) / s;
        k1 = std::sin(t * th) / s;
    }
    *pOut = D3DXQUATERNION(a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1);
    return pOut;
}

// ---- Colours ----

D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* c1, const D3DXCOLOR* c2, float s) {
    *pOut = D3DXCOLOR(c1->r + s * (c2->r - c1->r), c1->g + s * (c2->g - c1->g), c1->b + s * (c2->b - c1->b),
                      c1->a + s * (c2->a - c1->a));
    return pOut;
}
// Multiplies each channel, alpha included, so white at full alpha leaves a colour unchanged.
// Nothing is clamped here; values above 1 survive until the colour is packed.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* c1, const D3DXCOLOR* c2) {
    *pOut = D3DXCOLOR(c1->r * c2->r, c1->g * c2->g, c1->b * c2->b, c1->a * c2->a);
    return pOut;
}
