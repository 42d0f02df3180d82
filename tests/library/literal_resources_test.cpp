// The interface-identifier resources and the toolbox bitmaps of tavlayer.ocx
// against identifiers, sizes and headers written out here by hand.
#include "tests/library/literal_values.h"
#include "tests/support/built_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace tav {
namespace {

class LiteralResources : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module) << "cannot load the library"; }

    std::span<const BYTE> resource(const wchar_t* type, const wchar_t* name) const {
        HRSRC found = FindResourceExW(module.get(), type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        if (!found) return {};
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module.get(), found)));
        return {data, SizeofResource(module.get(), found)};
    }

    support::unique_module module{LoadLibraryExW(support::built_library_path().c_str(), nullptr,
                                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
};

TEST_F(LiteralResources, InterfaceIdentifierResourcesHoldLength16AndTheIdentifier) {
    const struct {
        const wchar_t* type;
        const wchar_t* iid;
    } cases[] = {
        {L"_IID_REGTAV", literal::reg_tav_interface},
        {L"_SRCIID_REGTAV", literal::reg_tav_events},
        {L"_IID_VERTAV", literal::ver_tav_interface},
        {L"_SRCIID_VERTAV", literal::ver_tav_events},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::narrow(c.type));
        const auto data = resource(c.type, MAKEINTRESOURCEW(1));
        ASSERT_EQ(data.size(), 20u);
        LONG length = 0;
        GUID id;
        std::memcpy(&length, data.data(), 4);
        std::memcpy(&id, data.data() + 4, 16);
        EXPECT_EQ(length, 16);
        EXPECT_EQ(literal::text_of(id), c.iid);
    }
}

TEST_F(LiteralResources, ToolboxBitmapsAreTheSame224ByteDibOf16By15At4BitsWithTheStandardPalette) {
    // Black, maroon, green, olive, navy, purple, teal, silver, grey, red,
    // lime, yellow, blue, fuchsia, aqua, white, as blue-green-red-zero quads.
    constexpr BYTE palette[16 * 4] = {
        0, 0, 0, 0,     0, 0, 128, 0,     0, 128, 0, 0,   0, 128, 128, 0,
        128, 0, 0, 0,   128, 0, 128, 0,   128, 128, 0, 0, 192, 192, 192, 0,
        128, 128, 128, 0, 0, 0, 255, 0,   0, 255, 0, 0,   0, 255, 255, 0,
        255, 0, 0, 0,   255, 0, 255, 0,   255, 255, 0, 0, 255, 255, 255, 0,
    };
    for (const int id : {30001, 30000}) {
        SCOPED_TRACE(id);
        const auto dib = resource(RT_BITMAP, MAKEINTRESOURCEW(id));
        ASSERT_EQ(dib.size(), 224u);
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib.data(), sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 16);
        EXPECT_EQ(header.biHeight, 15);  // bottom-up
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 4);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(std::memcmp(dib.data() + 40, palette, sizeof palette), 0);
    }
    const auto reg_tav = resource(RT_BITMAP, MAKEINTRESOURCEW(30001));
    const auto ver_tav = resource(RT_BITMAP, MAKEINTRESOURCEW(30000));
    EXPECT_TRUE(std::equal(reg_tav.begin(), reg_tav.end(), ver_tav.begin(), ver_tav.end()));
}

}  // namespace
}  // namespace tav
