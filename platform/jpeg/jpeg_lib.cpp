#include "platform/jpeg/jpeg_lib.h"

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include "platform/win/debug.h"
#include "platform/win/files.h"

// After the game's own headers: the library's TRUE and FALSE are macros.
#include <jpeglib.h>

namespace {

// Files bigger than this are no picture of the game's.
constexpr size_t JPEG_MAX_FILE = 64u * 1024u * 1024u;

// The library's error handling: a real error jumps back out of the call; a warning (stray bytes
// before a marker, data that ends early) is counted and the decode goes on, as the library's
// own tools do.
struct JpegErrors {
    // Must stay the first member: the callbacks get a pointer to this field from cinfo->err and
    // cast it to the whole JpegErrors.
    jpeg_error_mgr mgr;
    jmp_buf back;
    int warnings;
    char last[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    JpegErrors* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->last);
    // The library does not expect error_exit to return, so control leaves here for the setjmp in
    // RunDecoder, with the message already saved in last.
    longjmp(e->back, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;  // trace messages
    JpegErrors* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    // Only the first warning's text is kept, as later ones often follow from it; the count still
    // covers them all.
    if (e->warnings++ == 0)
        (*cinfo->err->format_message)(cinfo, e->last);
}

// Four-channel samples as the library gives them (CMYK; YCCK comes out as CMYK too) to BGR.
// Files with an Adobe marker hold them inverted, as the programs that write such files store
// ink (0 full ink); the others hold ink as it is.
void CmykRowToBgr(const uint8_t* cmyk, size_t width, bool inverted, uint8_t* bgr)
{
    for (size_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
    }
}

// One pass over the file: the header, and with pOut the whole image as BGR rows. A four-channel
// image is decoded only when cmykRow (room for one row of four bytes a pixel) is given; it is
// converted to BGR. No C++ object lives in this frame, so the jump out of the library leaves
// nothing undestroyed.
int RunDecoder(const uint8_t* data, size_t size, int* w, int* h, int* channels, uint8_t* pOut, size_t outSize,
               uint8_t* cmykRow, JpegErrors* errs)
{
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&errs->mgr);
    errs->mgr.error_exit = JpegErrorExit;
    errs->mgr.emit_message = JpegEmitMessage;
    errs->warnings = 0;
    errs->last[0] = 0;
    jpeg_create_decompress(&cinfo);
    if (setjmp(errs->back)) {
        jpeg_destroy_decompress(&cinfo);
        return JPEG_ERR_DECODE;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return JPEG_ERR_DECODE;
    }
    *w = static_cast<int>(cinfo.image_width);
    *h = static_cast<int>(cinfo.image_height);
    *channels = cinfo.jpeg_color_space == JCS_GRAYSCALE ? 1
              : (cinfo.jpeg_color_space == JCS_RGB || cinfo.jpeg_color_space == JCS_YCbCr) ? 3
                                                                                           : 4;  // CMYK / YCCK
    const bool four = *channels == 4;
    if (!pOut || (four && !cmykRow)) {
        jpeg_destroy_decompress(&cinfo);
        return JPEG_OK;
    }
    cinfo.out_color_space = four ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    size_t stride = static_cast<size_t>(cinfo.output_width) * 3;
    if (cinfo.output_components != (four ? 4 : 3) || static_cast<int>(cinfo.output_width) != *w ||
        stride * cinfo.output_height > outSize) {
        jpeg_destroy_decompress(&cinfo);
        return JPEG_ERR_BUFFER;
    }
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* bgr = pOut + stride * cinfo.output_scanline;
        JSAMPROW row = four ? cmykRow : bgr;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;   // cannot happen from memory: the source pads a short file
        if (four)
            CmykRowToBgr(cmykRow, cinfo.output_width, inverted, bgr);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JPEG_OK;
}

int ReadHeader(const std::vector<uint8_t>& file, int* w, int* hgt, int* channels)
{
    if (file.empty() || file.size() > static_cast<size_t>(ULONG_MAX))
        return JPEG_ERR_DECODE;
    JpegErrors errs;
    if (RunDecoder(file.data(), file.size(), w, hgt, channels, nullptr, 0, nullptr, &errs) != JPEG_OK)
        return JPEG_ERR_DECODE;
    if (*w <= 0 || *hgt <= 0)
        return JPEG_ERR_DECODE;
    return JPEG_OK;
}

// The whole image into out (width x height x 3 bytes), with its errors and warnings in the debug
// log under the file's name.
int DecodeWhole(const std::vector<uint8_t>& file, const char* name, uint8_t* out, size_t outSize, uint8_t* cmykRow)
{
    JpegErrors errs;
    int dw = 0, dh = 0, dch = 0;
    int r = RunDecoder(file.data(), file.size(), &dw, &dh, &dch, out, outSize, cmykRow, &errs);
    if (r != JPEG_OK) {
        DebugPrintf("JPEG %s: %s\n", name ? name : "(memory)", errs.last);
        return r;
    }
    if (errs.warnings > 0)
        DebugPrintf("JPEG %s: decoded with %d warning(s), first: %s\n", name ? name : "(memory)", errs.warnings,
                    errs.last);
    return JPEG_OK;
}

// A marker for an initialised record; the library's state lives only inside one read.
int g_iJpegHandle;

}  // namespace

size_t JpegBgrSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Dividing tests each product before it is formed. 640 x 480 gives 307200 pixels and then
    // 921600 bytes.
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
    // Only the address matters: JpegRead tests the handle for null and never reads what it points
    // to.
    pRec->pHandle = &g_iJpegHandle;
    return JPEG_OK;
}

int JpegRead(JpegRecord* pRec, int kind)
{
    if (!pRec || !pRec->pHandle)
        return JPEG_ERR_BADARG;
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
    int r = ReadHeader(pRec->file, &w, &hgt, &ch);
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
    return DecodeWhole(pRec->file, pRec->pszJPGFile, pRec->pDIBBytes, pRec->uDIBSize, nullptr);
}

int JpegFree(JpegRecord* pRec)
{
    if (!pRec)
        return JPEG_ERR_BADARG;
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
    // Tested before allocating, since the header alone decides the size: 8192 x 8192 already needs
    // 201326592 bytes.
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
    // Four channels are marked as JPEG_COLOUR_OTHER, which makes the whole read below return
    // JPEG_ERR_UNSUPPORTED.
    if (rec.iJPGChannels == 1)
        rec.iJPGColour = JPEG_COLOUR_GREY;
    else if (rec.iJPGChannels == 3)
        rec.iJPGColour = JPEG_COLOUR_YCBCR;
    else
        rec.iJPGColour = rec.iDIBColour = JPEG_COLOUR_OTHER;
    // On failure the output is emptied and the caller's width and height stay untouched.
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
    // With the bytes in place JpegRead needs no path; pszJPGFile stays null and messages name the
    // source as "(memory)".
    rec.file.assign(pData, pData + uSize);
    bool ok = DecodeLoaded(rec, pOut, pWidth, pHeight);
    JpegFree(&rec);
    return ok;
}

bool DecodeJpegPictureBGRMemory(const uint8_t* pData, size_t uSize, std::vector<uint8_t>* pOut, int* pWidth,
                                int* pHeight)
{
    if (!pData || !uSize || uSize > JPEG_MAX_FILE || !pOut || !pWidth || !pHeight)
        return false;
    std::vector<uint8_t> file(pData, pData + uSize);
    int w = 0, h = 0, ch = 0;
    if (ReadHeader(file, &w, &h, &ch) != JPEG_OK || w > JPEG_MAX_SIDE || h > JPEG_MAX_SIDE)
        return false;
    if (ch != 4)
        return DecodeJpegBGRMemory(pData, uSize, pOut, pWidth, pHeight);
    const size_t need = JpegBgrSize(w, h);
    if (need == 0)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4u);
    pOut->assign(need, 0);
    if (DecodeWhole(file, nullptr, pOut->data(), need, row.data()) != JPEG_OK) {
        pOut->clear();
        return false;
    }
    *pWidth = w;
    *pHeight = h;
    return true;
}
