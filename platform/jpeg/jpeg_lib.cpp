#include "platform/jpeg/jpeg_lib.h"

#include <turbojpeg.h>

#include <climits>
#include <cstdint>

#include "platform/win/files.h"

namespace {

// Files bigger than this are no picture of the game's.
constexpr size_t JPEG_MAX_FILE = 64u * 1024u * 1024u;

int ReadHeader(tjhandle h, const std::vector<uint8_t>& file, int* w, int* hgt, int* channels)
{
    int sub = 0, space = 0;
    if (file.empty() || file.size() > static_cast<size_t>(ULONG_MAX))
        return JPEG_ERR_DECODE;
    if (tjDecompressHeader3(h, file.data(), static_cast<unsigned long>(file.size()), w, hgt, &sub, &space) != 0)
        return JPEG_ERR_DECODE;
    switch (space) {
    case TJCS_GRAY:
        *channels = 1;
        break;
    case TJCS_RGB:
    case TJCS_YCbCr:
        *channels = 3;
        break;
    default:
        *channels = 4;  // CMYK / YCCK
        break;
    }
    if (*w <= 0 || *hgt <= 0)
        return JPEG_ERR_DECODE;
    return JPEG_OK;
}

}  // namespace

size_t JpegBgrSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (w > SIZE_MAX / h)
        return 0;
    size_t wh = w * h;
    if (wh > SIZE_MAX / 3)
        return 0;
    return wh * 3;
}

int JpegInit(JpegRecord* pRec)
{
    if (!pRec)
        return JPEG_ERR_BADARG;
    *pRec = JpegRecord();
    pRec->pHandle = tjInitDecompress();
    return pRec->pHandle ? JPEG_OK : JPEG_ERR_BADARG;
}

int JpegRead(JpegRecord* pRec, int kind)
{
    if (!pRec || !pRec->pHandle)
        return JPEG_ERR_BADARG;
    tjhandle h = static_cast<tjhandle>(pRec->pHandle);
    if (pRec->file.empty()) {
        if (!pRec->pszJPGFile)
            return JPEG_ERR_BADARG;
        bool truncated = false;
        if (!ReadWholeFile(pRec->pszJPGFile, pRec->file, JPEG_MAX_FILE, &truncated) || truncated) {
            pRec->file.clear();
            return JPEG_ERR_OPEN;
        }
    }
    int w = 0, hgt = 0, ch = 0;
    int r = ReadHeader(h, pRec->file, &w, &hgt, &ch);
    if (r != JPEG_OK)
        return r;
    pRec->iJPGWidth = w;
    pRec->iJPGHeight = hgt;
    pRec->iJPGChannels = ch;
    if (kind == JPEG_READ_PARAMS)
        return JPEG_OK;
    if (kind != JPEG_READ_WHOLE)
        return JPEG_ERR_BADARG;
    // Only the output the game asks for: BGR, three channels, no padding, the whole image.
    if (pRec->iDIBColour != JPEG_COLOUR_BGR || pRec->iDIBChannels != 3 || pRec->iDIBPadBytes != 0 ||
        pRec->iJPGColour == JPEG_COLOUR_OTHER || ch == 4)
        return JPEG_ERR_UNSUPPORTED;
    if (pRec->iDIBWidth != w || pRec->iDIBHeight != hgt || !pRec->pDIBBytes)
        return JPEG_ERR_BADARG;
    size_t need = JpegBgrSize(w, hgt);
    if (need == 0 || pRec->uDIBSize < need)
        return JPEG_ERR_BUFFER;
    if (tjDecompress2(h, pRec->file.data(), static_cast<unsigned long>(pRec->file.size()), pRec->pDIBBytes, w, 0,
                      hgt, TJPF_BGR, TJFLAG_ACCURATEDCT) != 0)
        return JPEG_ERR_DECODE;
    return JPEG_OK;
}

int JpegFree(JpegRecord* pRec)
{
    if (!pRec)
        return JPEG_ERR_BADARG;
    if (pRec->pHandle)
        tjDestroy(static_cast<tjhandle>(pRec->pHandle));
    pRec->pHandle = nullptr;
    pRec->file.clear();
    pRec->file.shrink_to_fit();
    return JPEG_OK;
}

namespace {

bool DecodeLoaded(JpegRecord& rec, std::vector<uint8_t>* pOut, int* pWidth, int* pHeight)
{
    if (JpegRead(&rec, JPEG_READ_PARAMS) != JPEG_OK)
        return false;
    int w = rec.iJPGWidth, h = rec.iJPGHeight;
    if (w > JPEG_MAX_SIDE || h > JPEG_MAX_SIDE)
        return false;
    size_t need = JpegBgrSize(w, h);
    if (need == 0)
        return false;
    pOut->assign(need, 0);
    rec.pDIBBytes = pOut->data();
    rec.uDIBSize = need;
    rec.iDIBWidth = w;
    rec.iDIBHeight = h;
    rec.iDIBChannels = 3;
    rec.iDIBColour = JPEG_COLOUR_BGR;
    rec.iDIBPadBytes = 0;
    if (rec.iJPGChannels == 1)
        rec.iJPGColour = JPEG_COLOUR_GREY;
    else if (rec.iJPGChannels == 3)
        rec.iJPGColour = JPEG_COLOUR_YCBCR;
    else
        rec.iJPGColour = rec.iDIBColour = JPEG_COLOUR_OTHER;
    if (JpegRead(&rec, JPEG_READ_WHOLE) != JPEG_OK) {
        pOut->clear();
        return false;
    }
    *pWidth = w;
    *pHeight = h;
    return true;
}

}  // namespace

bool ReadJpegInfo(const char* pszPath, int* pWidth, int* pHeight, int* pChannels)
{
    JpegRecord rec;
    if (JpegInit(&rec) != JPEG_OK)
        return false;
    rec.pszJPGFile = pszPath;
    bool ok = JpegRead(&rec, JPEG_READ_PARAMS) == JPEG_OK;
    if (ok) {
        *pWidth = rec.iJPGWidth;
        *pHeight = rec.iJPGHeight;
        *pChannels = rec.iJPGChannels;
    }
    JpegFree(&rec);
    return ok;
}

bool DecodeJpegBGR(const char* pszPath, std::vector<uint8_t>* pOut, int* pWidth, int* pHeight)
{
    JpegRecord rec;
    if (!pOut || !pWidth || !pHeight || JpegInit(&rec) != JPEG_OK)
        return false;
    rec.pszJPGFile = pszPath;
    bool ok = DecodeLoaded(rec, pOut, pWidth, pHeight);
    JpegFree(&rec);
    return ok;
}

bool DecodeJpegBGRMemory(const uint8_t* pData, size_t uSize, std::vector<uint8_t>* pOut, int* pWidth, int* pHeight)
{
    JpegRecord rec;
    if (!pData || !uSize || uSize > JPEG_MAX_FILE || !pOut || !pWidth || !pHeight || JpegInit(&rec) != JPEG_OK)
        return false;
    rec.file.assign(pData, pData + uSize);
    bool ok = DecodeLoaded(rec, pOut, pWidth, pHeight);
    JpegFree(&rec);
    return ok;
}
