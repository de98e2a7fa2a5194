// The .X file object API: a text .X file as a tree of data objects (type, name, data, child
// objects and references), enumerated from the top level, as the DirectX File interfaces give
// it. Our own parser reads the file whole into the tree before anything is handed out; a file
// it cannot take (binary or compressed, damaged, nested deeper than XFILE_MAX_DEPTH, more than
// XFILE_MAX_OBJECTS objects) fails the enumeration's creation and nothing is enumerated.
//
// Data: a FrameTransformMatrix gives its 16 floats; every other object gives its values in file
// order, 4 bytes each (a number with a point or an exponent as a float, else as a 32-bit integer;
// strings are left out). A Mesh is turned into a library mesh with D3DXLoadMeshFromXof, through
// the same reader as D3DXLoadMeshFromX (named materials of the file's top level included).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3dx/xfile.h"
#include "platform/gfx/device_object.h"

// The template types the game's loaders look for.
extern const GUID TID_D3DRMMesh;
extern const GUID TID_D3DRMFrame;
extern const GUID TID_D3DRMFrameTransformMatrix;
extern const GUID TID_D3DRMMaterial;
extern const GUID TID_D3DRMHeader;
extern const GUID GUID_XFILE_UNKNOWN;   // a type this layer does not know (all zero)

constexpr HRESULT DXFILE_OK = 0;
constexpr HRESULT DXFILEERR_BADVALUE = static_cast<HRESULT>(0x88760351u);
constexpr HRESULT DXFILEERR_BADFILE = static_cast<HRESULT>(0x88760367u);
constexpr HRESULT DXFILEERR_FILENOTFOUND = static_cast<HRESULT>(0x8876036Au);
constexpr HRESULT DXFILEERR_NOMOREOBJECTS = static_cast<HRESULT>(0x88760370u);
constexpr HRESULT DXFILEERR_BADARRAYSIZE = static_cast<HRESULT>(0x88760374u);
constexpr DWORD DXFILELOAD_FROMFILE = 0;
constexpr DWORD DXFILELOAD_FROMMEMORY = 2;

constexpr int XFILE_MAX_OBJECTS = 1 << 16;

// One parsed object of the file (shared by the interfaces below).
struct XFileNode {
    std::string type;        // the template name ("Frame", "Mesh", ...)
    std::string name;        // empty when the file gives none
    bool reference = false;  // "{ Name }": a reference to a named object, not data
    std::vector<uint8_t> data;
    std::vector<std::shared_ptr<XFileNode>> children;
    // The object's own text from its type word to its closing brace, as a place in the one copy
    // of the file every node of it shares (a copy per node would cost the file's size once for
    // every level of nesting).
    std::shared_ptr<const std::string> source;
    size_t textBegin = 0, textEnd = 0;
    std::string_view Text() const
    {
        return source ? std::string_view(*source).substr(textBegin, textEnd - textBegin) : std::string_view();
    }
};

class IDirectXFileObject : public KDeviceObject {
public:
    virtual bool IsData() const = 0;
    // The object's name; *pSize is the buffer's size in, the name's length + 1 out. A short
    // buffer gives DXFILEERR_BADVALUE with the size needed.
    HRESULT GetName(char* pszName, DWORD* pSize) const;
    std::shared_ptr<const XFileNode> m_pNode;
};

class IDirectXFileData : public IDirectXFileObject {
public:
    bool IsData() const override { return true; }
    HRESULT GetType(const GUID** ppGuid) const;
    // The data of the object (member name null: all of it); valid while the object lives.
    HRESULT GetData(const char* pszMember, DWORD* pSize, void** ppData) const;
    // The next child object (data or reference); DXFILEERR_NOMOREOBJECTS after the last.
    HRESULT GetNextObject(IDirectXFileObject** ppChild);
    // The named materials at the file's top level, which a mesh's material list may name.
    std::shared_ptr<const std::string> m_pMaterialText;

private:
    size_t m_uNextChild = 0;
};

// A reference ("{ Name }"): not data; its name says what it refers to.
class IDirectXFileDataReference : public IDirectXFileObject {
public:
    bool IsData() const override { return false; }
};

class IDirectXFileEnumObject : public KDeviceObject {
public:
    // The next top-level data object; DXFILEERR_NOMOREOBJECTS after the last.
    HRESULT GetNextDataObject(IDirectXFileData** ppData);
    std::vector<std::shared_ptr<XFileNode>> m_aTop;
    std::shared_ptr<const std::string> m_pMaterialText;

private:
    size_t m_uNext = 0;
};

class IDirectXFile : public KDeviceObject {
public:
    // Template text ("xof 0302txt 0032" and template declarations): their names are known
    // from then on. A text that is not one: DXFILEERR_BADFILE.
    HRESULT RegisterTemplates(const void* pData, DWORD size);
    // pSource: a file name (DXFILELOAD_FROMFILE, the name as the file system takes it) or a
    // DXFILELOADMEMORY (DXFILELOAD_FROMMEMORY).
    HRESULT CreateEnumObject(const void* pSource, DWORD options, IDirectXFileEnumObject** ppEnum);
    std::vector<std::string> m_aTemplates;
};

struct DXFILELOADMEMORY {
    const void* lpMemory;
    DWORD dSize;
};

HRESULT DirectXFileCreate(IDirectXFile** ppFile);

// The standard templates' text (our own declarations of the members the loaders read).
extern const char D3DRM_XTEMPLATES[];
extern const DWORD D3DRM_XTEMPLATE_BYTES;

// Parses a text .X file into its top-level objects. False with a reason when it cannot.
bool XFileParseObjects(const uint8_t* pData, size_t uSize, std::vector<std::shared_ptr<XFileNode>>* pTop,
                       std::string* pError);

// A mesh data object as a system-memory library mesh, with its materials as D3DXLoadMeshFromX
// gives them.
HRESULT D3DXLoadMeshFromXof(IDirectXFileData* pData, DWORD options, void* pDevice, ID3DXBuffer** ppAdjacency,
                            ID3DXBuffer** ppMaterials, DWORD* pNumMaterials, ID3DXMesh** ppMesh);
