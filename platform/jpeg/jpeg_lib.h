// The JPEG library's three calls: initialise a decoding record, read a file into it (its
// parameters only, or the whole image), free it. Built on libjpeg-turbo. The output is always
// what the game asks for: the whole image as 3-channel BGR, top row first, no padding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Results (0 success, negative failure), as the library's.
constexpr int JPEG_OK = 0;
constexpr int JPEG_ERR_BADARG = -1;
constexpr int JPEG_ERR_OPEN = -2;
constexpr int JPEG_ERR_DECODE = -3;
constexpr int JPEG_ERR_UNSUPPORTED = -4;
constexpr int JPEG_ERR_BUFFER = -5;

// Read kinds.
constexpr int JPEG_READ_PARAMS = 0;   // parameters only
constexpr int JPEG_READ_WHOLE = 2;    // the whole image into the output buffer

// Colour codes of the record.
constexpr int JPEG_COLOUR_BGR = 2;
constexpr int JPEG_COLOUR_YCBCR = 3;
constexpr int JPEG_COLOUR_GREY = 4;
constexpr int JPEG_COLOUR_OTHER = 255;

struct JpegRecord {
    // Output image, set by the caller before a whole read.
    uint8_t* pDIBBytes = nullptr;
    size_t uDIBSize = 0;      // bytes the buffer holds (checked against width x height x 3)
    int iDIBWidth = 0;
    int iDIBHeight = 0;
    int iDIBPadBytes = 0;
    int iDIBChannels = 3;
    int iDIBColour = JPEG_COLOUR_BGR;
    // Input.
    const char* pszJPGFile = nullptr;  // a game path
    int iJPGWidth = 0;
    int iJPGHeight = 0;
    int iJPGChannels = 0;
    int iJPGColour = JPEG_COLOUR_YCBCR;
    // The library's own state.
    void* pHandle = nullptr;
    std::vector<uint8_t> file;
};

int JpegInit(JpegRecord* pRec);
int JpegRead(JpegRecord* pRec, int kind);
int JpegFree(JpegRecord* pRec);

// width x height x 3 without overflow, or 0 when it does not fit in a size_t or the sides are
// not positive.
size_t JpegBgrSize(int width, int height);

// Convenience for the loaders: the parameters, then the whole image as BGR. False on any failure
// (a 4-channel image, one of a side over JPEG_MAX_SIDE, a damaged file).
constexpr int JPEG_MAX_SIDE = 8192;
bool ReadJpegInfo(const char* pszPath, int* pWidth, int* pHeight, int* pChannels);
bool DecodeJpegBGR(const char* pszPath, std::vector<uint8_t>* pOut, int* pWidth, int* pHeight);
// The same from bytes in memory (the fuzz target and tests).
bool DecodeJpegBGRMemory(const uint8_t* pData, size_t uSize, std::vector<uint8_t>* pOut, int* pWidth, int* pHeight);
// The general picture decoder's read of bytes in memory: as DecodeJpegBGRMemory, and
// four-channel images (CMYK, YCCK) too, converted to BGR (inverted ink when the file has an
// Adobe marker). The game's own loader keeps to the record, which refuses them.
bool DecodeJpegPictureBGRMemory(const uint8_t* pData, size_t uSize, std::vector<uint8_t>* pOut, int* pWidth,
                                int* pHeight);
