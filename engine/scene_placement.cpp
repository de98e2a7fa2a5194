// The scene placement file ("level\football.obj"): the static objects of the match scene, one
// model instance per record of 31 fields. Separators are ',', CR and LF, any run counting as one.
#include <climits>
#include <cstring>
#include <string>

#include "engine/core/utils.h"
#include "engine/scene3d.h"
#include "platform/d3dx/xfile.h"
#include "platform/win/debug.h"

// Turns placement text into model instances: tokens fill a Record field by field, and each full
// record goes to CreateModelInstance, with its flags and type copied on afterwards. Each of the
// two loaders first frees the instances of its own type number, 11 for the long form and 10 for
// the short one. New instances take their type from the record, so a later load only frees those
// whose record carried that number. Tokens point into the caller's text, so the file functions
// free their block only after parsing ends.
int g_iShortSameZ = 0, g_iShortZChanges = 0, g_iShortProduct = 0;

namespace {

bool IsSep(char c) { return c == ',' || c == '\r' || c == '\n'; }

// Walks the tokens of a placement text.
struct Tokens {
    const char* p;
    const char* end;
    // Yields a pointer and length into the text, with no terminating zero. An empty field can't be
    // expressed: "a,,b" gives just a and b, and every later value moves up one position.
    bool Next(const char** s, size_t* n)
    {
        while (p < end && IsSep(*p)) ++p;
        if (p >= end) return false;
        *s = p;
        while (p < end && !IsSep(*p)) ++p;
        *n = static_cast<size_t>(p - *s);
        return true;
    }
};

float Real(const char* s, size_t n)
{
    double v = XParseReal(s, s + n, nullptr);
    // Clamped while still a double, because converting a value beyond float's range is undefined;
    // 3.0e38 lies just under the float maximum.
    if (v > 3.0e38) v = 3.0e38;
    if (v < -3.0e38) v = -3.0e38;
    return static_cast<float>(v);
}

// atoi with clamping instead of undefined behaviour.
int Int(const char* s, size_t n)
{
    long v = XParseInt(s, s + n, nullptr);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Names go into 260-character buffers: longer ones are cut (and so find no slot).
void Name(char* out, const char* s, size_t n)
{
    if (n > MODEL_NAME_LEN - 1) n = MODEL_NAME_LEN - 1;
    std::memcpy(out, s, n);
    out[n] = 0;
}

// f is indexed by field position, so f[0] and f[1] stay zero because those fields are the names.
// The loaders pass on f[2] to f[8]; f[9] and f[10] are parsed but not used.
struct Record {
    char mesh[MODEL_NAME_LEN] = {};
    char tex[MODEL_NAME_LEN] = {};
    float f[11] = {};
    int alpha = 0, type = 0, shadow = 0, billboard = 0;
    int link[MODEL_LINKS] = {};
};

// Positions with no branch are dropped: 15 to 20 in the long form, 13 to 20 in the short one.
// Links start at 21, so position 30 lands in link[9] and MODEL_LINKS must be at least 10.
void Store(Record& r, int pos, const char* s, size_t n, int nFields)
{
    if (pos == 0) Name(r.mesh, s, n);
    else if (pos == 1) Name(r.tex, s, n);
    else if (pos <= 10) r.f[pos] = Real(s, n);
    else if (pos == 11) r.alpha = Int(s, n);
    else if (pos == 12) r.type = Int(s, n);
    else if (nFields == PLACEMENT_FIELDS && pos == 13) r.shadow = Int(s, n);
    else if (nFields == PLACEMENT_FIELDS && pos == 14) r.billboard = Int(s, n);
    else if (nFields == PLACEMENT_FIELDS && pos >= 21) r.link[pos - 21] = Int(s, n);
}

void RemoveObjectsOfType(int type)
{
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* m = GetModelInstance(i);
        if (m->m_bInUse && m->m_iObjectType == type) FreeModelInstance(i);
    }
}

}  // namespace

void RemoveLevelObjects() { RemoveObjectsOfType(11); }

namespace {

// Each whole record of a placement text in turn; the number of them.
template <class F>
int ForEachPlacementRecord(const char* pText, size_t uLength, F fn)
{
    Tokens t{pText, pText + uLength};
    Record r;
    int pos = 0, records = 0;
    const char* s;
    size_t n;
    while (t.Next(&s, &n)) {
        Store(r, pos, s, n, PLACEMENT_FIELDS);
        if (pos < PLACEMENT_FIELDS - 1) {
            ++pos;
            continue;
        }
        ++records;
        fn(r);
        r = Record();
        pos = 0;
    }
    // Leftover tokens never reach fn: 70 tokens give two records and eight ignored fields.
    if (pos != 0) DebugLog("Placement file ends inside a record");
    return records;
}

}  // namespace

int CountLevelObjects(const char* pszFile)
{
    int32_t size = 0;
    void* block = ReadWholeFile(pszFile, &size);
    if (!block || size <= 0) {
        if (block) FreeWholeFile(block);
        return 0;
    }
    // Counts whole records without trying to create their models.
    int records = ForEachPlacementRecord(static_cast<const char*>(block), static_cast<size_t>(size), [](const Record&) {});
    FreeWholeFile(block);
    return records;
}

bool LoadLevelObjectsText(const char* pText, size_t uLength)
{
    // The old objects go before anything is parsed, so a load that fails still leaves them
    // removed.
    RemoveLevelObjects();
    int made = 0;
    const int records = ForEachPlacementRecord(pText, uLength, [&made](const Record& r) {
        int idx = CreateModelInstance(r.mesh, r.tex, r.f[2], r.f[3], r.f[4], r.f[5], r.f[6], r.f[7], r.f[8]);
        if (IsModelIndex(idx)) {
            ModelInstance* m = GetModelInstance(idx);
            m->m_iObjectType = r.type;
            m->m_bAlphaBlend = r.alpha != 0;
            m->m_bCastShadow = r.shadow != 0;
            m->m_bBillboard = r.billboard != 0;
            // DrawModelShadow fills a buffer only when this is set; an instance without a buffer
            // would otherwise miss its first shadow pass.
            if (m->m_bCastShadow) m->m_bShadowDirty = 1;
            for (int k = 0; k < MODEL_LINKS; ++k) m->m_aiLink[k] = r.link[k];
            ++made;
        } else {
            DebugLogArg("Placement record skipped, no model:", r.mesh);
        }
    });
    // A file that placed nothing is a failure, not an empty scene.
    if (made == 0) {
        DebugLog(records ? "Placement file: no record could be placed" : "Placement file: no record read");
        return false;
    }
    return true;
}

bool LoadLevelObjects(const char* pszFile)
{
    int32_t size = 0;
    void* block = ReadWholeFile(pszFile, &size);
    if (!block || size <= 0) {
        if (block) FreeWholeFile(block);
        return false;
    }
    bool ok = LoadLevelObjectsText(static_cast<const char*>(block), static_cast<size_t>(size));
    FreeWholeFile(block);
    return ok;
}

// True means only that the file held bytes, even if no instance was made.
bool LoadShortPlacementFile(const char* pszFile)
{
    int32_t size = 0;
    void* block = ReadWholeFile(pszFile, &size);
    if (!block || size <= 0) {
        if (block) FreeWholeFile(block);
        return false;
    }
    LoadShortPlacementText(static_cast<const char*>(block), static_cast<size_t>(size));
    FreeWholeFile(block);
    return true;
}

void LoadShortPlacementText(const char* pText, size_t uSize)
{
    RemoveObjectsOfType(10);
    Tokens t{pText, pText + uSize};
    Record r;
    int pos = 0;
    const char* s;
    size_t n;
    while (t.Next(&s, &n)) {
        Store(r, pos, s, n, 21);
        // The token at position 20 completes a record; an incomplete last one is dropped without a
        // message.
        if (pos < 20) {
            ++pos;
            continue;
        }
        int idx = CreateModelInstance(r.mesh, r.tex, r.f[2], r.f[3], r.f[4], r.f[5], r.f[6], r.f[7], r.f[8]);
        if (IsModelIndex(idx)) {
            ModelInstance* m = GetModelInstance(idx);
            m->m_iObjectType = r.type;
            m->m_bAlphaBlend = r.alpha != 0;
        } else {
            OutputDebugStringA("ERROR: Max Models Reached\n");
        }
        r = Record();
        pos = 0;
    }
    // Counts of the in-view type-10 objects, in index order.
    g_iShortSameZ = g_iShortZChanges = 0;
    bool first = true;
    float z0 = 0, last = 0;
    for (int i = 0; i < MAX_MODEL_INSTANCES; ++i) {
        ModelInstance* m = GetModelInstance(i);
        if (!m->m_bInUse || !m->m_bInView || m->m_iObjectType != 10) continue;
        // The first object sets both references, so it counts as a same-z object but not as a
        // change. Depths 5, 5, 7, 5 give 3 same, 2 changes and a product of 6.
        if (first) { z0 = last = m->m_vPos.z; first = false; }
        if (m->m_vPos.z == z0) ++g_iShortSameZ;
        if (m->m_vPos.z != last) ++g_iShortZChanges;
        last = m->m_vPos.z;
    }
    g_iShortProduct = g_iShortSameZ * g_iShortZChanges;
}
