// The resources of tavlayer.ocx besides its type library: the toolbox
// pictures, the interface-identifier resources and the version resource.
#include "library/toolbox_picture.h"
#include "tests/support/built_library.h"

#include <tavlayer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace tav {
namespace {

constexpr WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
constexpr WORD english_us = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

BOOL CALLBACK add_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
    return TRUE;
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module) << "cannot load the library"; }

    std::span<const BYTE> resource(const wchar_t* type, const wchar_t* name, WORD language) const {
        HRSRC found = FindResourceExW(module.get(), type, name, language);
        if (!found) return {};
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module.get(), found)));
        return {data, SizeofResource(module.get(), found)};
    }

    std::vector<WORD> languages(const wchar_t* type, const wchar_t* name) const {
        std::vector<WORD> found;
        EnumResourceLanguagesW(module.get(), type, name, add_language, reinterpret_cast<LONG_PTR>(&found));
        return found;
    }

    support::unique_module module{LoadLibraryExW(support::built_library_path().c_str(), nullptr,
                                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
};

// The 16-colour standard palette, in its order, as blue-green-red-zero quads.
constexpr BYTE standard_palette[16][4] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},  // black maroon green olive
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},  // navy purple teal silver
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},  // grey red lime yellow
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},  // blue fuchsia aqua white
};
enum : BYTE { silver = 7, red = 9, yellow = 11, blue = 12, white = 15 };

// Palette index of pixel (x, y), y counted from the top, in a 4-bit 16 x 15 DIB.
BYTE pixel(std::span<const BYTE> dib, int x, int y) {
    const BYTE pair = dib[40 + 64 + (14 - y) * 8 + x / 2];
    return x % 2 ? pair & 0x0F : pair >> 4;
}

TEST_F(Resources, BothToolboxPicturesAre224ByteDibsOf16By15With16StandardColours) {
    for (const int id : {30000, 30001}) {
        SCOPED_TRACE(id);
        const auto dib = resource(RT_BITMAP, MAKEINTRESOURCEW(id), neutral);
        ASSERT_EQ(dib.size(), 224u);
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib.data(), sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 16);
        EXPECT_EQ(header.biHeight, 15);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 4);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(std::memcmp(dib.data() + 40, standard_palette, sizeof standard_palette), 0);
        const auto drawn = toolbox_picture::dib();
        EXPECT_TRUE(std::equal(dib.begin(), dib.end(), drawn.begin(), drawn.end()));
    }
}

TEST_F(Resources, ToolboxPictureShowsAWindowOnSilverCrossedByAPencilWithARedUpperEnd) {
    const auto dib = resource(RT_BITMAP, MAKEINTRESOURCEW(30001), neutral);
    ASSERT_EQ(dib.size(), 224u);
    EXPECT_EQ(pixel(dib, 0, 14), silver);   // background, bottom left
    EXPECT_EQ(pixel(dib, 15, 14), silver);  // and bottom right
    EXPECT_EQ(pixel(dib, 5, 2), blue);      // title bar
    EXPECT_EQ(pixel(dib, 2, 10), white);    // a cell
    EXPECT_EQ(pixel(dib, 15, 0), red);      // the pencil's upper end
    EXPECT_EQ(pixel(dib, 11, 3), yellow);   // the pencil over the window's right edge
}

TEST_F(Resources, ToolboxPicturesLoadAsBitmaps) {
    support::unique_module loaded(LoadLibraryW(support::built_library_path().c_str()));
    ASSERT_TRUE(loaded);
    for (const int id : {30000, 30001}) {
        HBITMAP bitmap = LoadBitmapW(loaded.get(), MAKEINTRESOURCEW(id));
        ASSERT_TRUE(bitmap) << id;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        DeleteObject(bitmap);
        EXPECT_EQ(info.bmWidth, 16);
        EXPECT_EQ(info.bmHeight, 15);
    }
}

TEST_F(Resources, InterfaceIdentifierResourcesHoldTheLengthAndTheIdentifier) {
    const struct {
        const wchar_t* type;
        const GUID& id;
    } cases[] = {
        {L"_IID_REGTAV", IID__RegTav},
        {L"_SRCIID_REGTAV", DIID___RegTav},
        {L"_IID_VERTAV", IID__VerTav},
        {L"_SRCIID_VERTAV", DIID___VerTav},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(support::narrow(c.type));
        const auto data = resource(c.type, MAKEINTRESOURCEW(1), neutral);
        ASSERT_EQ(data.size(), 20u);
        LONG length = 0;
        GUID id;
        std::memcpy(&length, data.data(), 4);
        std::memcpy(&id, data.data() + 4, 16);
        EXPECT_EQ(length, 16);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(Resources, EveryResourceButTheVersionIsLanguageNeutral) {
    const struct {
        const wchar_t* type;
        const wchar_t* name;
        WORD language;
    } cases[] = {
        {L"TYPELIB", MAKEINTRESOURCEW(1), neutral},
        {RT_BITMAP, MAKEINTRESOURCEW(30000), neutral},
        {RT_BITMAP, MAKEINTRESOURCEW(30001), neutral},
        {L"_IID_REGTAV", MAKEINTRESOURCEW(1), neutral},
        {L"_SRCIID_REGTAV", MAKEINTRESOURCEW(1), neutral},
        {L"_IID_VERTAV", MAKEINTRESOURCEW(1), neutral},
        {L"_SRCIID_VERTAV", MAKEINTRESOURCEW(1), neutral},
        {RT_VERSION, MAKEINTRESOURCEW(1), english_us},
    };
    for (const auto& c : cases) EXPECT_EQ(languages(c.type, c.name), std::vector<WORD>{c.language});
}

class Version : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = support::built_library_path();
        DWORD handle = 0;
        data.resize(GetFileVersionInfoSizeW(path.c_str(), &handle));
        ASSERT_FALSE(data.empty());
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));
    }
    // The value, or nothing when the entry is absent.
    const void* query(const std::wstring& key, UINT& length) {
        void* value = nullptr;
        length = 0;
        return VerQueryValueW(data.data(), key.c_str(), &value, &length) ? value : nullptr;
    }
    const wchar_t* text(const wchar_t* name) {
        UINT length = 0;
        return static_cast<const wchar_t*>(query(std::wstring(L"\\StringFileInfo\\040904B0\\") + name, length));
    }
    std::vector<BYTE> data;
};

TEST_F(Version, FixedPartIsVersion7_0_0_14OfA32BitWindowsDllWithNoFlags) {
    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\", length));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00070000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x0000000Eu);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00070000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x0000000Eu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(Version, TranslationIsUnitedStatesEnglishInUnicode) {
    UINT length = 0;
    const auto* translation = static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation", length));
    ASSERT_TRUE(translation);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST_F(Version, StringTableCarriesTheVersionTextAndAnEmptySelfRegisterEntry) {
    for (const wchar_t* name : {L"CompanyName", L"ProductName", L"InternalName", L"OriginalFilename"}) {
        const wchar_t* value = text(name);
        ASSERT_TRUE(value) << support::narrow(name);
        EXPECT_NE(std::wstring(value), L"");
    }
    ASSERT_TRUE(text(L"FileVersion"));
    EXPECT_EQ(std::wstring(text(L"FileVersion")), L"7.00.0014");
    ASSERT_TRUE(text(L"ProductVersion"));
    EXPECT_EQ(std::wstring(text(L"ProductVersion")), L"7.00.0014");
    const wchar_t* self_register = text(L"OLESelfRegister");
    ASSERT_TRUE(self_register);
    EXPECT_EQ(std::wstring(self_register), L"");
}

}  // namespace
}  // namespace tav
