/*
 * Checks zv_Image as a bottom-up RGBA buffer whose sides round up to powers of two, at least 64,
 * within a size limit that zv_ImageSizeAllowed shares with the image readers. Pixel setters clamp
 * channel values and refuse coordinates outside the image, and fills and puts leave the buffer
 * untouched on bad input. Each accepted change raises the update flag or rectangle. Copies, region
 * copies and the release hook, called whenever a buffer is emptied, are checked for which state
 * carries over, texture IDs included.
 */
#include "zv_image.h"
#include "zv_image_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Byte offset of pixel (x, y) in the bottom-up buffer, computed from the
// documented layout rather than through the image.
size_t offsetOf(const zv_Image& img, int x, int y)
{
    // Rows count from the bottom, and each buffer row holds getBufferSize()->w pixels of four
    // bytes; for a 2 x 2 image in a 64-wide buffer, pixel (0, 0) sits in row 1, at (1 * 64 + 0) *
    // 4 = 256.
    return (size_t(img.getHeight() - 1 - y) * size_t(img.getBufferSize()->w) + size_t(x)) * 4;
}

// A refused or emptied image reports zero sides for both image and buffer, and no pixel buffer.
void expectEmpty(const zv_Image& img)
{
    EXPECT_EQ(img.getWidth(), 0);
    EXPECT_EQ(img.getHeight(), 0);
    EXPECT_EQ(img.getBufferSize()->w, 0);
    EXPECT_EQ(img.getBufferSize()->h, 0);
    EXPECT_EQ(img.getPixelBuffer(), nullptr);
}

void expectRect(const zv_Rect& r, int x, int y, int w, int h)
{
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

// A w x h image whose pixel (x, y) is (x, y, x + y, 255 - x).
zv_Image pattern(int w, int h)
{
    // For the sizes used here (at most 70 wide), every channel stays within 0..255, so values read
    // back equal the formula.
    zv_Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setRGBA(x, y, x, y, x + y, 255 - x);
    return img;
}

} // namespace

TEST(ImageBuffer, SizesAndBufferSides)
{
    struct Case
    {
        int w, h;
        int bw, bh; // 0, 0: refused, the image stays empty
    };
    // Each buffer side is the next power of two at or above the image side, never below 64: 100 x
    // 65 becomes 128 x 128. Zero or negative sides, widths past 131072, or a buffer reaching 2^31
    // bytes leave the image empty; 16384 x 16385 rounds its height to 32768, and 16384 * 32768 * 4
    // = 2^31.
    const Case cases[] = {
        {1, 1, 64, 64},
        {64, 64, 64, 64},
        {100, 65, 128, 128},
        {65, 1, 128, 64},
        {1000, 3, 1024, 64},
        {65536, 1, 65536, 64},
        {70000, 2, 131072, 64},
        {0, 5, 0, 0},
        {5, 0, 0, 0},
        {-1, 5, 0, 0},
        {131073, 1, 0, 0},    // beyond what the doubling can hold
        {16384, 16385, 0, 0}, // buffer of 2^31 bytes
        {3000000, 2000000, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << " x " << k.h);
        zv_Image img(k.w, k.h);
        // The object type is expected even when the size is refused.
        EXPECT_EQ(img.getObjectType(), 22);
        if (k.bw == 0) {
            expectEmpty(img);
            continue;
        }
        EXPECT_EQ(img.getWidth(), k.w);
        EXPECT_EQ(img.getHeight(), k.h);
        EXPECT_EQ(img.getImageSize()->w, k.w);
        EXPECT_EQ(img.getBufferSize()->w, k.bw);
        EXPECT_EQ(img.getBufferSize()->h, k.bh);
        ASSERT_NE(img.getPixelBuffer(), nullptr);
        // The whole buffer exists and is zero (ASan checks the last byte).
        const size_t bytes = size_t(k.bw) * size_t(k.bh) * 4;
        EXPECT_EQ(img.getPixelBuffer()[0], 0);
        EXPECT_EQ(img.getPixelBuffer()[bytes - 1], 0);
        // A fresh buffer starts flagged for update.
        EXPECT_TRUE(img.getUpdateFlag());
    }
    zv_Image one(1, 1);
    EXPECT_EQ(offsetOf(one, 0, 0), 0u);
}

TEST(ImageBuffer, SizeLimitIsSharedWithTheReaders)
{
    // Same limit as the constructor: 16384 x 16384 needs 2^30 bytes and passes, while one more row
    // doubles the buffer height past it.
    EXPECT_TRUE(zv_ImageSizeAllowed(1, 1));
    EXPECT_TRUE(zv_ImageSizeAllowed(16384, 16384)); // 2^30 bytes
    EXPECT_FALSE(zv_ImageSizeAllowed(16384, 16385));
    EXPECT_TRUE(zv_ImageSizeAllowed(131072, 64));
    EXPECT_FALSE(zv_ImageSizeAllowed(131073, 1));
    EXPECT_FALSE(zv_ImageSizeAllowed(0, 1));
    EXPECT_FALSE(zv_ImageSizeAllowed(3000000, 2000000));
    EXPECT_FALSE(zv_ImageSizeAllowed(1LL << 40, 1));
}

TEST(ImageBuffer, BottomUpLayout)
{
    zv_Image img(2, 2);
    EXPECT_TRUE(img.setRGBA(0, 0, 1, 2, 3, 4));
    EXPECT_TRUE(img.setRGBA(0, 1, 5, 6, 7, 8));
    EXPECT_TRUE(img.setRGBA(1, 1, 9, 10, 11, 12));
    const unsigned char* p = img.getPixelBuffer();
    // Top-left pixel in buffer row 1 (64 pixels wide), bottom row first.
    EXPECT_EQ(0, memcmp(p + 256, "\x01\x02\x03\x04", 4));
    // Row y = 1 is the image's bottom row and so buffer row 0, at offset 0; pixel (1, 1) follows
    // four bytes on.
    EXPECT_EQ(0, memcmp(p + 0, "\x05\x06\x07\x08", 4));
    EXPECT_EQ(0, memcmp(p + 4, "\x09\x0a\x0b\x0c", 4));
    EXPECT_EQ(img.getR(1, 1), 9);
    EXPECT_EQ(img.getG(1, 1), 10);
    EXPECT_EQ(img.getB(1, 1), 11);
    EXPECT_EQ(img.getA(1, 1), 12);
}

TEST(ImageBuffer, PixelSettersClampAndRefuseOutside)
{
    zv_Image img(3, 2);
    // Channel values clamp into 0..255 rather than wrap, so 300 stores 255 and -5 stores 0.
    EXPECT_TRUE(img.setRGBA(0, 0, 300, -5, 128, 255));
    EXPECT_EQ(0, memcmp(img.getPixelBuffer() + offsetOf(img, 0, 0), "\xff\x00\x80\xff", 4));
    // setRGB writes alpha 255 even though the fresh buffer held 0 there.
    EXPECT_TRUE(img.setRGB(2, 1, 10, 20, 30));
    EXPECT_EQ(img.getA(2, 1), 255);
    // Single-channel setters clamp the same way: 999 and 256 store 255, -1 stores 0.
    EXPECT_TRUE(img.setR(1, 0, 999));
    EXPECT_TRUE(img.setG(1, 0, -1));
    EXPECT_TRUE(img.setB(1, 0, 7));
    EXPECT_TRUE(img.setA(1, 0, 256));
    EXPECT_EQ(0, memcmp(img.getPixelBuffer() + offsetOf(img, 1, 0), "\xff\x00\x07\xff", 4));

    // 64 * 64 * 4 bytes is the whole buffer of this 3 x 2 image, so the comparison after the loop
    // shows that refused writes touch no byte, margin included.
    const std::vector<unsigned char> before(img.getPixelBuffer(), img.getPixelBuffer() + 64 * 64 * 4);
    const int outside[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1 << 30, 0}};
    for (const auto& xy : outside) {
        SCOPED_TRACE(testing::Message() << xy[0] << ", " << xy[1]);
        EXPECT_FALSE(img.isInside(xy[0], xy[1]));
        EXPECT_FALSE(img.setRGBA(xy[0], xy[1], 1, 1, 1, 1));
        EXPECT_FALSE(img.setRGB(xy[0], xy[1], 1, 1, 1));
        EXPECT_FALSE(img.setR(xy[0], xy[1], 1));
        EXPECT_FALSE(img.setA(xy[0], xy[1], 1));
        EXPECT_FALSE(img.setColor(xy[0], xy[1], zv_Color(1.0, 1.0, 1.0)));
        // Outside reads answer -1 per channel, and black from getColor.
        EXPECT_EQ(img.getR(xy[0], xy[1]), -1);
        EXPECT_EQ(img.getG(xy[0], xy[1]), -1);
        EXPECT_EQ(img.getB(xy[0], xy[1]), -1);
        EXPECT_EQ(img.getA(xy[0], xy[1]), -1);
        const zv_Color c = img.getColor(xy[0], xy[1]);
        EXPECT_TRUE(c == zv_Color(0.0, 0.0, 0.0));
    }
    EXPECT_EQ(0, memcmp(before.data(), img.getPixelBuffer(), before.size()));

    // A default image has no buffer, so every coordinate, (0, 0) included, is outside.
    zv_Image empty;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            EXPECT_EQ(empty.getR(x, y), -1);
            EXPECT_FALSE(empty.setA(x, y, 0));
        }
}

TEST(ImageBuffer, ColourConversionTruncates)
{
    zv_Image img(2, 1);
    // Conversion to bytes truncates: 0.5 * 255 = 127.5 stores 127. Reading back divides by 255, so
    // 51 gives 0.2 and 102 gives 0.4.
    EXPECT_TRUE(img.setColor(0, 0, zv_Color(1.0, 0.5, 0.0)));
    EXPECT_EQ(0, memcmp(img.getPixelBuffer() + offsetOf(img, 0, 0), "\xff\x7f\x00\xff", 4));
    img.setRGBA(1, 0, 255, 0, 51, 102);
    const zv_Color c = img.getColor(1, 0);
    EXPECT_FLOAT_EQ(c.getR(), 1.0f);
    EXPECT_FLOAT_EQ(c.getG(), 0.0f);
    EXPECT_FLOAT_EQ(c.getB(), 0.2f);
    EXPECT_FLOAT_EQ(c.getA(), 0.4f);
}

TEST(ImageBuffer, FillCoversTheMarginAndIgnoresBadValues)
{
    zv_Image img(3, 2);
    img.clearUpdate();
    // An integer fill with any channel outside 0..255 is ignored whole, leaving the buffer zero
    // and the flag clear.
    img.fillColor(0, 0, 0, 256);
    img.fillColor(-1, 0, 0, 0);
    EXPECT_FALSE(img.getUpdateFlag());
    const unsigned char* p = img.getPixelBuffer();
    const size_t bytes = 64 * 64 * 4;
    for (size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(p[i], 0) << i;

    zv_Color c(1.0, 0.5, 0.0);
    // A colour fill writes every buffer pixel, margin beyond the 3 x 2 image included.
    img.fillColor(c);
    EXPECT_TRUE(img.getUpdateFlag());
    for (size_t i = 0; i < bytes; i += 4)
        ASSERT_EQ(0, memcmp(p + i, "\xff\x7f\x00\xff", 4)) << i;
}

TEST(ImageBuffer, UpdateFlagAndRectangle)
{
    zv_Image img(4, 4);
    img.setUpdateFlag(false);
    EXPECT_FALSE(img.getUpdateFlag());
    // A cleared flag reports a zero rectangle; a raised flag reports -1 in all four fields,
    // meaning the whole image.
    expectRect(img.getUpdateRect(), 0, 0, 0, 0);
    img.setUpdateFlag(true);
    expectRect(img.getUpdateRect(), -1, -1, -1, -1);
    img.clearUpdate();
    // setUpdateRect also raises the flag and keeps its rectangle until a pixel change widens it.
    img.setUpdateRect(1, 2, 3, 4);
    EXPECT_TRUE(img.getUpdateFlag());
    expectRect(img.getUpdateRect(), 1, 2, 3, 4);
    // Every pixel change flags the whole image.
    img.setR(0, 0, 1);
    expectRect(img.getUpdateRect(), -1, -1, -1, -1);
    img.clearUpdate();
    // A refused write outside the image raises no flag.
    img.setR(9, 9, 1);
    EXPECT_FALSE(img.getUpdateFlag());
    img.updateAll();
    EXPECT_TRUE(img.getUpdateFlag());
    expectRect(img.getUpdateRect(), -1, -1, -1, -1);
}

TEST(ImageBuffer, CopyAndAssign)
{
    zv_Image src = pattern(70, 3);
    src.setTextureID(7);
    zv_Image copy(src);
    // The copy constructor takes size and pixels into a buffer of its own, but not the texture ID,
    // which starts at 0.
    EXPECT_EQ(copy.getTextureID(), 0);
    EXPECT_EQ(copy.getObjectType(), 22);
    ASSERT_EQ(copy.getWidth(), 70);
    EXPECT_EQ(copy.getBufferSize()->w, 128);
    EXPECT_EQ(0, memcmp(copy.getPixelBuffer(), src.getPixelBuffer(), 128 * 64 * 4));
    EXPECT_NE(copy.getPixelBuffer(), src.getPixelBuffer());

    zv_Image target(5, 5);
    target.setTextureID(3);
    // assign takes the source's size and pixels but keeps the target's own texture ID.
    target.assign(src);
    EXPECT_EQ(target.getTextureID(), 3);
    EXPECT_EQ(target.getR(69, 2), 69);

    const unsigned char* before = target.getPixelBuffer();
    // Self-assignment keeps the same buffer and contents; pattern gives B at (69, 2) as 69 + 2 =
    // 71.
    target.assign(target);
    EXPECT_EQ(target.getPixelBuffer(), before);
    EXPECT_EQ(target.getB(69, 2), 71);

    target = zv_Image();
    expectEmpty(target);
}

TEST(ImageBuffer, CopyRegion)
{
    const zv_Image src = pattern(10, 6);
    zv_Image whole;
    EXPECT_TRUE(whole.copyRegion(&src, 0, 0, 10, 6));
    ASSERT_EQ(whole.getWidth(), 10);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(whole.getB(x, y), x + y);

    zv_Image part;
    // The target takes the region's size, and its pixel (x, y) holds source pixel (x + 3, y + 2).
    EXPECT_TRUE(part.copyRegion(&src, 3, 2, 4, 3));
    ASSERT_EQ(part.getWidth(), 4);
    ASSERT_EQ(part.getHeight(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(part.getR(x, y), x + 3);
            EXPECT_EQ(part.getG(x, y), y + 2);
            EXPECT_EQ(part.getA(x, y), 255 - (x + 3));
        }

    struct Bad
    {
        int x, y, w, h;
    };
    // Each bad region reaches past the 10 x 6 source, starts at a negative corner, has a zero
    // side, or has a width whose sum with x overflows int; each refusal leaves the earlier 4 x 3
    // copy as it was.
    const Bad bad[] = {{0, 0, 11, 6}, {0, 0, 10, 7}, {-1, 0, 2, 2}, {0, -1, 2, 2},
                       {0, 0, 0, 2},  {0, 0, 2, 0},  {9, 5, 2, 1},  {1, 1, 0x7fffffff, 1}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << b.x << "," << b.y << " " << b.w << "x" << b.h);
        EXPECT_FALSE(part.copyRegion(&src, b.x, b.y, b.w, b.h));
        EXPECT_EQ(part.getWidth(), 4);
        EXPECT_EQ(part.getR(0, 0), 3);
    }
    // A null source, or the target itself as source, is refused too.
    EXPECT_FALSE(part.copyRegion(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(part.copyRegion(&part, 0, 0, 1, 1));
    EXPECT_EQ(part.getWidth(), 4);
}

TEST(ImageBuffer, PutImage)
{
    zv_Image dst(8, 5);
    const zv_Image src = pattern(3, 2);
    dst.clearUpdate();
    // The 3 x 2 source at (5, 3) fills exactly x 5..7 and y 3..4 of the 8 x 5 target; the rest
    // stays zero.
    dst.putImage(&src, 5, 3);
    EXPECT_TRUE(dst.getUpdateFlag());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 5 && y >= 3;
            EXPECT_EQ(dst.getR(x, y), in ? x - 5 : 0);
            EXPECT_EQ(dst.getA(x, y), in ? 255 - (x - 5) : 0);
        }

    const std::vector<unsigned char> before(dst.getPixelBuffer(), dst.getPixelBuffer() + 64 * 64 * 4);
    dst.clearUpdate();
    // Each position makes the source overhang: at (6, 0) it would need x up to 8 in a width of 8,
    // at (0, 4) y up to 5. These, negative corners and a null source are refused whole, with no
    // partial copy and no flag.
    const int bad[][2] = {{6, 0}, {0, 4}, {-1, 0}, {0, -1}, {0x7fffffff, 0}};
    for (const auto& xy : bad)
        dst.putImage(&src, xy[0], xy[1]);
    dst.putImage(nullptr, 0, 0);
    EXPECT_FALSE(dst.getUpdateFlag());
    EXPECT_EQ(0, memcmp(before.data(), dst.getPixelBuffer(), before.size()));
}

TEST(ImageBuffer, PowerOfTwoSizes)
{
    struct Case
    {
        int mode, size, expected;
    };
    // Mode 0 rounds size up and mode 1 rounds down, both within 64..131072, so 65 gives 128 and
    // 127 gives 64. From mode 2 the size is ignored and the answer is 2 to the power mode + 4, up
    // to 65536 at mode 12; mode 13 or a negative mode gives 0.
    const Case cases[] = {
        {0, 1, 64},          {0, 64, 64},          {0, 65, 128},        {0, 65536, 65536},
        {0, 65537, 131072},  {0, 131072, 131072},  {0, 500000, 131072}, {1, 1, 64},
        {1, 127, 64},        {1, 128, 128},        {1, 1000, 512},      {1, 65536, 65536},
        {1, 131072, 131072}, {1, 1 << 30, 131072}, {2, 0, 64},          {3, 0, 128},
        {12, 0, 65536},      {13, 0, 0},           {-1, 100, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(zv_Image::getPowerOfTwoSize(k.mode, k.size), k.expected) << k.mode << " " << k.size;
}

namespace {

// Images passed to the hook, in call order; each test that reads it clears it first.
std::vector<const zv_Image*> released;

// Stands in for the texture drawer: records the call and, like the drawer,
// forgets the texture and clears the flag when the image had one.
void recordRelease(zv_Image* image)
{
    released.push_back(image);
    if (image->getTextureID() != 0) {
        image->setTextureID(0);
        image->clearUpdate();
    }
}

} // namespace

TEST(ImageBuffer, EmptyingCallsTheReleaseHook)
{
    released.clear();
    zv_SetImageReleaseHook(recordRelease);
    {
        zv_Image img(4, 4);
        ASSERT_EQ(released.size(), 1u); // the constructor creates through init
        img.setTextureID(12);
        img.create(8, 8, false);
        // create calls the hook before replacing the buffer; with texture 12 set, the hook zeroes
        // the ID.
        EXPECT_EQ(released.size(), 2u);
        EXPECT_EQ(released.back(), &img);
        EXPECT_EQ(img.getTextureID(), 0);
        EXPECT_FALSE(img.getUpdateFlag()); // the release cleared it; create(false) keeps that
        img.create(8, 8, true);
        EXPECT_TRUE(img.getUpdateFlag());
        // The hook runs once per create and once for init, bringing the count to 4, and init
        // raises the whole-image update.
        img.init();
        EXPECT_EQ(released.size(), 4u);
        EXPECT_TRUE(img.getUpdateFlag());
        expectRect(img.getUpdateRect(), -1, -1, -1, -1);
        released.clear();
    }
    EXPECT_EQ(released.size(), 1u); // the destructor
    // Reset so later tests run without the recording hook.
    zv_SetImageReleaseHook(nullptr);
}

TEST(ImageBuffer, DimensionAndRect)
{
    zv_Dimension d(3, 4);
    d.set(5, 6);
    EXPECT_EQ(d.w, 5);
    EXPECT_EQ(d.h, 6);
    zv_Rect r(1, 2, 3, 4);
    r.setPosition(7, 8);
    r.setSize(9, 10);
    expectRect(r, 7, 8, 9, 10);
    const zv_Dimension s = r.getSize();
    EXPECT_EQ(s.w, 9);
    EXPECT_EQ(s.h, 10);
    // Negative values are stored as given, with no clamping.
    r.set(-1, -2, -3, -4);
    expectRect(r, -1, -2, -3, -4);
}
