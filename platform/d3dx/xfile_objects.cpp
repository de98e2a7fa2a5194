/*
 * Reads a text .X file into a tree of XFileNode objects and hands that tree out through COM-style
 * interfaces. Lexer moves a cursor over the characters, and Parser builds nodes by mutual
 * recursion between Object and Body. CreateEnumObject loads the bytes, has XFileParseObjects build
 * the whole tree, and gathers the text of the named top-level materials. Each GetNextDataObject or
 * GetNextObject call then wraps one node, sharing the node and passing the material text down.
 * D3DXLoadMeshFromXof joins that text with a mesh's own text, so the ordinary .X mesh reader can
 * do the conversion.
 */
#include "platform/d3dx/xfile_objects.h"

#include <cstdio>
#include <cstring>

// A const at namespace scope has internal linkage by default in C++; the extern declarations in
// the header are what make these GUIDs visible to other source files. GetType hands out their
// addresses, which stay valid for the whole run.
const GUID TID_D3DRMMesh = {0x3D82AB44, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
const GUID TID_D3DRMFrame = {0x3D82AB46, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
const GUID TID_D3DRMFrameTransformMatrix = {0xF6F23F41, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
const GUID TID_D3DRMMaterial = {0x3D82AB4D, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
const GUID TID_D3DRMHeader = {0x3D82AB43, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
const GUID GUID_XFILE_UNKNOWN = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// The text starts with the same 16-byte header as a model file because RegisterTemplates runs
// CheckHeader on it. A declaration must hold no '}' before its closing one, since the readers end
// a template at the first '}' they find.
const char D3DRM_XTEMPLATES[] =
    "xof 0302txt 0032\n"
    "template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }\n"
    "template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }\n"
    "template Coords2d { <F6F23F44-7686-11cf-8F52-0040333594A3> FLOAT u; FLOAT v; }\n"
    "template Matrix4x4 { <F6F23F45-7686-11cf-8F52-0040333594A3> array FLOAT matrix[16]; }\n"
    "template ColorRGBA { <35FF44E0-6C7C-11cf-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }\n"
    "template ColorRGB { <D3E16E81-7835-11cf-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; }\n"
    "template TextureFilename { <A42790E1-7810-11cf-8F52-0040333594A3> STRING filename; }\n"
    "template Material { <3D82AB4D-62DA-11cf-AB39-0020AF71E433> ColorRGBA faceColor; FLOAT power;"
    " ColorRGB specularColor; ColorRGB emissiveColor; [...] }\n"
    "template MeshFace { <3D82AB5F-62DA-11cf-AB39-0020AF71E433> DWORD nFaceVertexIndices;"
    " array DWORD faceVertexIndices[nFaceVertexIndices]; }\n"
    "template MeshTextureCoords { <F6F23F40-7686-11cf-8F52-0040333594A3> DWORD nTextureCoords;"
    " array Coords2d textureCoords[nTextureCoords]; }\n"
    "template MeshMaterialList { <F6F23F42-7686-11cf-8F52-0040333594A3> DWORD nMaterials; DWORD nFaceIndexes;"
    " array DWORD faceIndexes[nFaceIndexes]; [Material] }\n"
    "template MeshNormals { <F6F23F43-7686-11cf-8F52-0040333594A3> DWORD nNormals; array Vector normals[nNormals];"
    " DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }\n"
    "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices];"
    " DWORD nFaces; array MeshFace faces[nFaces]; [...] }\n"
    "template FrameTransformMatrix { <F6F23F41-7686-11cf-8F52-0040333594A3> Matrix4x4 frameMatrix; }\n"
    "template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }\n";
// Leaves out the terminating zero. Skip does not count a zero byte as white space, so with it
// included RegisterTemplates would look for another declaration there and answer
// DXFILEERR_BADFILE.
const DWORD D3DRM_XTEMPLATE_BYTES = sizeof D3DRM_XTEMPLATES - 1;

namespace {

// A cursor over the characters from p up to, but not including, end. It does not own them, so the
// buffer must outlive it, and each read tests p against end rather than relying on a terminator.
struct Lexer {
    const char* p;
    const char* end;
    std::string err;

    // Keeps the first reason given, so the message nearest the trouble survives while the
    // recursion unwinds. It returns false so that callers can fail and return in one statement.
    bool Fail(const char* why)
    {
        if (err.empty())
            err = why;
        return false;
    }
    // Passes white space and comments, which start with '#' or "//" and run to the end of the
    // line. A lone '/' is left in place for the caller to reject.
    void Skip()
    {
        while (p < end) {
            char c = *p;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++p;
            } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
                while (p < end && *p != '\n') ++p;
            } else {
                break;
            }
        }
    }
    static bool IdentChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    }
    // Reads one word after any white space. False means a number or a character that cannot start
    // a word. The cursor may have moved past white space by then, so a caller that wants to go
    // back must save p first.
    bool Ident(std::string* out)
    {
        Skip();
        const char* s = p;
        if (p < end && ((*p >= '0' && *p <= '9') || *p == '-'))
            return false;  // a number, not a name
        while (p < end && IdentChar(*p)) ++p;
        out->assign(s, p);
        return !out->empty();
    }
    // Skips white space but leaves the character itself unread; a caller that accepts it has to
    // advance p.
    bool Peek(char c)
    {
        Skip();
        return p < end && *p == c;
    }
};

// Decides by spelling, not by value: "3" is an integer, while "3.0" and "3e0" are reals.
bool IsReal(const char* s, const char* e)
{
    for (const char* q = s; q < e; ++q)
        if (*q == '.' || *q == 'e' || *q == 'E')
            return true;
    return false;
}

// Writes the low byte first whatever the host's byte order: 3 becomes 03 00 00 00.
void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One Parser serves one file. Object reads the type, the optional name and the opening brace, then
// calls Body, which calls Object again for each nested object. Any failure returns false all the
// way up, with the reason in lx.err.
struct Parser {
    Lexer lx;
    std::shared_ptr<const std::string> source;  // the file, which lx reads
    // Counts nested objects and references as well as top-level ones, so XFILE_MAX_OBJECTS limits
    // the whole file and not one level of it.
    int objects = 0;

    // The body of an object after its opening brace, to its closing brace.
    bool Body(XFileNode* node, int depth)
    {
        // A matrix may spell its elements without a point. Under the spelling rule "1" would be
        // stored as the integer 1 (01 00 00 00) instead of 1.0f (00 00 80 3F), so this type forces
        // every number to a float.
        bool floatsOnly = node->type == "FrameTransformMatrix";
        for (;;) {
            lx.Skip();
            if (lx.p >= lx.end)
                return lx.Fail("an object runs past the end of the file");
            char c = *lx.p;
            if (c == '}') {
                ++lx.p;
                return true;
            }
            // Separators carry no meaning here: values are taken in order, and neither the counts
            // nor the grouping of a template are checked.
            if (c == ';' || c == ',') {
                ++lx.p;
                continue;
            }
            if (c == '<') {  // a GUID: not data
                const char* close = static_cast<const char*>(std::memchr(lx.p, '>', static_cast<size_t>(lx.end - lx.p)));
                if (!close)
                    return lx.Fail("unclosed GUID");
                lx.p = close + 1;
                continue;
            }
            // The string is passed over whole, so a brace or semicolon inside it cannot end the
            // object or be taken for syntax. There are no escapes: the next quote closes it.
            if (c == '"') {
                const char* close =
                    static_cast<const char*>(std::memchr(lx.p + 1, '"', static_cast<size_t>(lx.end - lx.p - 1)));
                if (!close)
                    return lx.Fail("unclosed string");
                lx.p = close + 1;
                continue;
            }
            if (c == '{') {  // a reference to a named object
                ++lx.p;
                auto ref = std::make_shared<XFileNode>();
                ref->reference = true;
                lx.Ident(&ref->name);
                // Passes over whatever follows the name, such as a GUID, up to the closing brace.
                // A reference with no leading name keeps an empty one.
                while (lx.p < lx.end && *lx.p != '}') {
                    if (*lx.p == '{')
                        return lx.Fail("bad reference");
                    ++lx.p;
                }
                if (lx.p >= lx.end)
                    return lx.Fail("unclosed reference");
                ++lx.p;
                if (++objects > XFILE_MAX_OBJECTS)
                    return lx.Fail("too many objects");
                node->children.push_back(ref);
                continue;
            }
            // This test must come before the IdentChar one below, because IdentChar also accepts
            // digits, '-' and '.', and a number would be taken for the start of a nested object.
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
                const char* s = lx.p;
                const char* e = nullptr;
                // Called for the end of the number: the text between s and e decides whether it is
                // kept as a float or as an integer.
                XParseReal(s, lx.end, &e);
                if (!e || e == s)
                    return lx.Fail("bad number");
                if (floatsOnly || IsReal(s, e)) {
                    float f = 0.0f;
                    const char* why = nullptr;
                    if (!XParseFloat(s, lx.end, &e, &f, &why))
                        return lx.Fail(why);
                    uint32_t bits;
                    // Copies the float's bit pattern rather than converting its value, so 1.0f
                    // goes into the data as 0x3F800000.
                    std::memcpy(&bits, &f, 4);
                    Put32(&node->data, bits);
                } else {
                    Put32(&node->data, static_cast<uint32_t>(XParseInt(s, lx.end, nullptr)));
                }
                lx.p = e;
                continue;
            }
            if (Lexer::IdentChar(c)) {
                auto child = std::make_shared<XFileNode>();
                // The child is added after it has parsed completely, which also keeps children in
                // file order among the references.
                if (!Object(child.get(), depth + 1))
                    return false;
                node->children.push_back(child);
                continue;
            }
            return lx.Fail("unexpected character");
        }
    }

    // A data object from its type word.
    bool Object(XFileNode* node, int depth)
    {
        // Top-level objects have depth 1 and each nesting adds one. The limit bounds the
        // recursion, and with it the stack a deeply nested file can use.
        if (depth > XFILE_MAX_DEPTH)
            return lx.Fail("objects nested too deep");
        if (++objects > XFILE_MAX_OBJECTS)
            return lx.Fail("too many objects");
        lx.Skip();
        // Taken after the white space and before the type word, so the node's text starts exactly
        // at its type and can be parsed again as an object.
        const char* start = lx.p;
        if (!lx.Ident(&node->type))
            return lx.Fail("object expected");
        // The name is optional: "Mesh {" goes straight to the brace, while "Mesh Box {" reads
        // "Box" first.
        if (!lx.Peek('{')) {
            if (!lx.Ident(&node->name))
                return lx.Fail("'{' expected");
        }
        if (!lx.Peek('{'))
            return lx.Fail("'{' expected");
        ++lx.p;
        if (!Body(node, depth))
            return false;
        // The offsets below count from the start of source, header included. They work because lx
        // walks this same string, and textEnd lies one past the closing brace.
        node->source = source;
        node->textBegin = static_cast<size_t>(start - source->data());
        node->textEnd = static_cast<size_t>(lx.p - source->data());
        // 16 numbers of 4 bytes each make 64. Readers of a matrix can therefore rely on the size
        // of its data.
        if (node->type == "FrameTransformMatrix" && node->data.size() != 64)
            return lx.Fail("a transform needs 16 numbers");
        return true;
    }
};

// The 16 bytes are "xof ", a four-character version that is not compared, the format, and the
// float size. Either float size is accepted, as numbers are read from text and stored in 4 bytes
// regardless. pError must not be null.
bool CheckHeader(const uint8_t* pData, size_t uSize, std::string* pError)
{
    if (!pData || uSize < 16 || std::memcmp(pData, "xof ", 4) != 0) {
        *pError = "not an .X file";
        return false;
    }
    if (std::memcmp(pData + 8, "txt ", 4) != 0) {
        *pError = "only text .X files are read";
        return false;
    }
    if (std::memcmp(pData + 12, "0032", 4) != 0 && std::memcmp(pData + 12, "0064", 4) != 0) {
        *pError = "unknown float size";
        return false;
    }
    return true;
}

}  // namespace

// The result is all or nothing: pTop is emptied first and again on any failure. A file with a
// header and nothing after it succeeds with no objects. pError may be null.
bool XFileParseObjects(const uint8_t* pData, size_t uSize, std::vector<std::shared_ptr<XFileNode>>* pTop,
                       std::string* pError)
{
    std::string dummy;
    std::string& err = pError ? *pError : dummy;
    pTop->clear();
    if (!CheckHeader(pData, uSize, &err))
        return false;
    // The nodes refer to this copy and share its ownership, so the caller's buffer is not needed
    // after the call.
    auto source = std::make_shared<const std::string>(reinterpret_cast<const char*>(pData), uSize);
    // Reading starts after the 16 header bytes. The values follow the order of Parser's fields, so
    // reordering those fields would break this line.
    Parser ps{Lexer{source->data() + 16, source->data() + source->size(), {}}, source};
    for (;;) {
        ps.lx.Skip();
        if (ps.lx.p >= ps.lx.end)
            return true;
        const char* save = ps.lx.p;
        std::string word;
        if (ps.lx.Ident(&word) && word == "template") {
            // Declarations: known by name, no data.
            const char* close = static_cast<const char*>(std::memchr(ps.lx.p, '}', static_cast<size_t>(ps.lx.end - ps.lx.p)));
            if (!close) {
                err = "unclosed template";
                pTop->clear();
                return false;
            }
            ps.lx.p = close + 1;
            continue;
        }
        // Reading the word moved the cursor. Going back lets Object read the type itself and
        // record where the object's text begins.
        ps.lx.p = save;
        auto node = std::make_shared<XFileNode>();
        if (!ps.Object(node.get(), 1)) {
            err = ps.lx.err;
            pTop->clear();
            return false;
        }
        pTop->push_back(node);
    }
}

HRESULT IDirectXFileObject::GetName(char* pszName, DWORD* pSize) const
{
    if (!pSize)
        return DXFILEERR_BADVALUE;
    // Counts the terminating zero, so an unnamed object needs 1 and "Box01" needs 6. Passing a
    // null buffer is the way to ask for the size.
    DWORD need = static_cast<DWORD>(m_pNode->name.size() + 1);
    if (!pszName) {
        *pSize = need;
        return DXFILE_OK;
    }
    if (*pSize < need) {
        *pSize = need;
        return DXFILEERR_BADVALUE;
    }
    std::memcpy(pszName, m_pNode->name.c_str(), need);
    *pSize = need;
    return DXFILE_OK;
}

HRESULT IDirectXFileData::GetType(const GUID** ppGuid) const
{
    if (!ppGuid)
        return DXFILEERR_BADVALUE;
    // The match is exact, including case. Any other type, such as "MeshNormals", still succeeds
    // but gives GUID_XFILE_UNKNOWN.
    const std::string& t = m_pNode->type;
    *ppGuid = t == "Mesh"                   ? &TID_D3DRMMesh
            : t == "Frame"                  ? &TID_D3DRMFrame
            : t == "FrameTransformMatrix"   ? &TID_D3DRMFrameTransformMatrix
            : t == "Material"               ? &TID_D3DRMMaterial
            : t == "Header"                 ? &TID_D3DRMHeader
                                            : &GUID_XFILE_UNKNOWN;
    return DXFILE_OK;
}

// Gives a pointer into the node's own bytes, not a copy, so writing through it would change what
// other objects on the same node see. An object without numbers, such as a frame holding just
// children, gives size 0 and a null pointer.
HRESULT IDirectXFileData::GetData(const char* pszMember, DWORD* pSize, void** ppData) const
{
    if (!pSize || !ppData)
        return DXFILEERR_BADVALUE;
    if (pszMember && *pszMember)
        return DXFILEERR_BADVALUE;  // members by name are not offered; the whole data is
    *pSize = static_cast<DWORD>(m_pNode->data.size());
    *ppData = m_pNode->data.empty() ? nullptr : const_cast<uint8_t*>(m_pNode->data.data());
    return DXFILE_OK;
}

// The position belongs to this interface object, not to the node: two objects on one node step
// through its children independently, and there is no way back to the first child.
HRESULT IDirectXFileData::GetNextObject(IDirectXFileObject** ppChild)
{
    if (!ppChild)
        return DXFILEERR_BADVALUE;
    *ppChild = nullptr;
    if (m_uNextChild >= m_pNode->children.size())
        return DXFILEERR_NOMOREOBJECTS;
    const std::shared_ptr<XFileNode>& c = m_pNode->children[m_uNextChild++];
    if (c->reference) {
        auto* r = new IDirectXFileDataReference();
        r->m_pNode = c;
        *ppChild = r;
    } else {
        auto* d = new IDirectXFileData();
        d->m_pNode = c;
        // Passed on at every level so that a mesh deep inside frames can still reach the file's
        // named materials.
        d->m_pMaterialText = m_pMaterialText;
        *ppChild = d;
    }
    return DXFILE_OK;
}

HRESULT IDirectXFileEnumObject::GetNextDataObject(IDirectXFileData** ppData)
{
    if (!ppData)
        return DXFILEERR_BADVALUE;
    *ppData = nullptr;
    if (m_uNext >= m_aTop.size())
        return DXFILEERR_NOMOREOBJECTS;
    // Top-level nodes are always data objects: XFileParseObjects requires a type word there, so a
    // bare "{ Name }" fails the parse.
    auto* d = new IDirectXFileData();
    d->m_pNode = m_aTop[m_uNext++];
    d->m_pMaterialText = m_pMaterialText;
    *ppData = d;
    return DXFILE_OK;
}

// Checks the form of each declaration up to its opening brace, then jumps to the closing one; the
// members are not examined. Names are added as they are read, so those before a bad declaration
// stay in the list.
HRESULT IDirectXFile::RegisterTemplates(const void* pData, DWORD size)
{
    std::string err;
    const uint8_t* b = static_cast<const uint8_t*>(pData);
    if (!b || !CheckHeader(b, size, &err))
        return DXFILEERR_BADFILE;
    const char* p = reinterpret_cast<const char*>(b) + 16;
    const char* end = reinterpret_cast<const char*>(b) + size;
    Lexer lx{p, end, {}};
    for (;;) {
        lx.Skip();
        if (lx.p >= lx.end)
            return DXFILE_OK;
        std::string word, name;
        if (!lx.Ident(&word) || word != "template" || !lx.Ident(&name) || !lx.Peek('{'))
            return DXFILEERR_BADFILE;
        const char* close = static_cast<const char*>(std::memchr(lx.p, '}', static_cast<size_t>(lx.end - lx.p)));
        if (!close)
            return DXFILEERR_BADFILE;
        lx.p = close + 1;
        m_aTemplates.push_back(name);
    }
}

HRESULT IDirectXFile::CreateEnumObject(const void* pSource, DWORD options, IDirectXFileEnumObject** ppEnum)
{
    if (!ppEnum || !pSource)
        return DXFILEERR_BADVALUE;
    *ppEnum = nullptr;
    std::vector<uint8_t> bytes;
    // Every option value other than DXFILELOAD_FROMMEMORY makes pSource a file name.
    if (options == DXFILELOAD_FROMMEMORY) {
        const DXFILELOADMEMORY* m = static_cast<const DXFILELOADMEMORY*>(pSource);
        if (!m->lpMemory)
            return DXFILEERR_BADVALUE;
        const uint8_t* b = static_cast<const uint8_t*>(m->lpMemory);
        bytes.assign(b, b + m->dSize);
    } else {
        FILE* f = std::fopen(static_cast<const char*>(pSource), "rb");
        if (!f)
            return DXFILEERR_FILENOTFOUND;
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            bytes.insert(bytes.end(), buf, buf + n);
            // The limit is 64 MiB (67,108,864 bytes), tested after each block, so reading stops at
            // most one 64 KiB block beyond it. A file of exactly that size is still accepted.
            if (bytes.size() > (64u << 20)) {  // no model of the game's is near this
                std::fclose(f);
                return DXFILEERR_BADFILE;
            }
        }
        std::fclose(f);
    }
    // Created before parsing so that the parser can fill its list directly; a failed parse must
    // therefore release it. The reason in err stays here, and the caller gets just the code.
    auto* e = new IDirectXFileEnumObject();
    std::string err;
    if (!XFileParseObjects(bytes.data(), bytes.size(), &e->m_aTop, &err)) {
        e->Release();
        return DXFILEERR_BADFILE;
    }
    // The named materials of the top level, for the meshes' material lists.
    auto mats = std::make_shared<std::string>();
    // Unnamed materials are left out because no reference could name them. Text() is a view into
    // the shared source, so the text is copied here once and then shared by every object of this
    // enumeration.
    for (const auto& n : e->m_aTop)
        if (n->type == "Material" && !n->name.empty())
            (*mats += n->Text()) += "\n";
    e->m_pMaterialText = mats;
    *ppEnum = e;
    return DXFILE_OK;
}

HRESULT DirectXFileCreate(IDirectXFile** ppFile)
{
    if (!ppFile)
        return DXFILEERR_BADVALUE;
    *ppFile = new IDirectXFile();
    return DXFILE_OK;
}

// Adjacency is not produced: ppAdjacency, when given, is set to null. The device argument is
// ignored. The text handed on holds no parent frame, so a frame's transform is not applied to the
// vertices.
HRESULT D3DXLoadMeshFromXof(IDirectXFileData* pData, DWORD options, void*, ID3DXBuffer** ppAdjacency,
                            ID3DXBuffer** ppMaterials, DWORD* pNumMaterials, ID3DXMesh** ppMesh)
{
    if (ppAdjacency)
        *ppAdjacency = nullptr;
    if (ppMesh)
        *ppMesh = nullptr;
    // ppMesh is required, and the type must be exactly "Mesh"; a Frame that contains a mesh is
    // refused, so the caller has to step down to the mesh first.
    if (!pData || !ppMesh || pData->m_pNode->type != "Mesh")
        return D3DXERR_INVALIDDATA;
    // The mesh's own text as a file of its own, after the named materials it may refer to.
    std::string text = "xof 0302txt 0032\n";
    if (pData->m_pMaterialText)
        text += *pData->m_pMaterialText;
    text += pData->m_pNode->Text();
    return D3DXLoadMeshFromXInMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), options, ppMaterials,
                                     pNumMaterials, ppMesh);
}
