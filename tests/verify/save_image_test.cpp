// SaveImage: the picture shown in the box written to the host's path as a BMP
// file that reads back pixel for pixel; nothing written for an empty path or
// an empty box; a path that cannot be written fails and names its problem; a
// replaced file keeps its attributes, and a write that fails part-way leaves
// the previous file as it was.
#include "tests/verify/verification_fixture.h"
#include "tests/support/late_call.h"

#include "framework/gdi.h"

#include <olectl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tav::verify {
namespace {

using bytes = std::vector<std::uint8_t>;

bytes read_file(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::wstring& path, const std::string& content) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << content;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names of the files in a folder, sorted.
std::vector<std::wstring> files_in(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t occurrences(const std::wstring& text, const std::wstring& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A BMP file as its headers say.
struct bmp_view {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    const std::uint8_t* pixels = nullptr;
    std::size_t pixel_bytes = 0;

    static bool parse(const bytes& data, bmp_view& out) {
        if (data.size() < sizeof out.file + sizeof out.info) return false;
        std::memcpy(&out.file, data.data(), sizeof out.file);
        std::memcpy(&out.info, data.data() + sizeof out.file, sizeof out.info);
        if (out.file.bfOffBits > data.size()) return false;
        out.pixels = data.data() + out.file.bfOffBits;
        out.pixel_bytes = data.size() - out.file.bfOffBits;
        return true;
    }
};

// A bitmap's pixels as 24-bit rows bottom up, the way a BMP file holds them.
bytes rows_of(HBITMAP bitmap, LONG width, LONG height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    bytes rows(static_cast<std::size_t>(((width * 3 + 3) & ~3) * height));
    const unique_memory_dc dc(nullptr);
    EXPECT_EQ(GetDIBits(dc.get(), bitmap, 0, height, rows.data(), &info, DIB_RGB_COLORS), height);
    return rows;
}

HBITMAP bitmap_of(IPictureDisp* picture) {
    com_ptr<IPicture> p;
    if (!picture || FAILED(picture->QueryInterface(IID_IPicture, p.put_void()))) return nullptr;
    OLE_HANDLE handle = 0;
    p->get_Handle(&handle);
    return reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
}

class save_image : public verification {
protected:
    void SetUp() override {
        verification::SetUp();
        if (HasFatalFailure()) return;
        wchar_t temp[MAX_PATH] = {};
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        folder_ = std::wstring(temp) + L"tav-save-image-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        ASSERT_TRUE(exists(folder_));
    }
    void TearDown() override {
        for (const std::wstring& file : made_) DeleteFileW(file.c_str());
        RemoveDirectoryW(folder_.c_str());
        verification::TearDown();
    }

    // A path in this test's own folder, removed at the end.
    std::wstring path(const std::wstring& name) {
        made_.push_back(folder_ + L"\\" + name);
        return made_.back();
    }

    HRESULT save(std::wstring_view to) const {
        unique_bstr text(to);
        BSTR variable = text.get();
        const HRESULT hr = control->SaveImage(&variable);
        EXPECT_EQ(variable, text.get()) << "SaveImage replaced the host's text";
        return hr;
    }

    std::wstring folder_;
    std::vector<std::wstring> made_;
};

TEST_F(save_image, WritesThePictureInTheBoxAsA24BitBmpThatReadsBackPixelForPixel) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    const std::wstring file = path(L"finger.bmp");
    ASSERT_EQ(save(file), S_OK) << support::error_description();

    const bytes data = read_file(file);
    bmp_view bmp;
    ASSERT_TRUE(bmp_view::parse(data, bmp));
    EXPECT_EQ(bmp.file.bfType, 0x4D42);
    EXPECT_EQ(bmp.file.bfSize, data.size());
    EXPECT_EQ(bmp.file.bfOffBits, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(bmp.info.biBitCount, 24);
    EXPECT_EQ(bmp.info.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(bmp.info.biWidth, 113);  // the sample came at the box's size
    EXPECT_EQ(bmp.info.biHeight, 177);

    const bytes shown = rows_of(bitmap_of(picture()), 113, 177);
    ASSERT_EQ(bmp.pixel_bytes, shown.size());
    EXPECT_EQ(std::memcmp(bmp.pixels, shown.data(), shown.size()), 0);

    // And the system reads it as a bitmap of that size.
    const unique_bitmap loaded(static_cast<HBITMAP>(
        LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    ASSERT_TRUE(loaded);
    BITMAP shape{};
    ASSERT_TRUE(GetObjectW(loaded.get(), sizeof shape, &shape));
    EXPECT_EQ(shape.bmWidth, 113);
    EXPECT_EQ(shape.bmHeight, 177);
    EXPECT_EQ(rows_of(loaded.get(), 113, 177), shown);
}

TEST_F(save_image, ReplacesAFileThatIsThereAndSavesTheLatestSample) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    const std::wstring file = path(L"again.bmp");
    write_file(file, std::string(500000, 'x'));
    ASSERT_EQ(save(file), S_OK);
    const bytes first = read_file(file);
    bmp_view bmp;
    ASSERT_TRUE(bmp_view::parse(first, bmp));
    EXPECT_EQ(first.size(), bmp.file.bfSize);

    ASSERT_EQ(sdk.sample(3), S_OK);  // another picture
    ASSERT_EQ(save(file), S_OK);
    const bytes second = read_file(file);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size() - bmp.file.bfOffBits, rows_of(bitmap_of(picture()), 113, 177).size());
}

TEST_F(save_image, ReplacingKeepsTheTargetsAttributesLeavesNothingBesideAndDevicesStillTakeIt) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    const std::wstring file = path(L"hidden.bmp");
    write_file(file, "the previous picture");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    const DWORD before = GetFileAttributesW(file.c_str());
    ASSERT_NE(before & FILE_ATTRIBUTE_HIDDEN, 0u) << "this file system keeps no hidden attribute";
    ASSERT_EQ(save(file), S_OK) << support::error_description();
    EXPECT_EQ(GetFileAttributesW(file.c_str()), before);
    bmp_view bmp;
    const bytes saved = read_file(file);
    ASSERT_TRUE(bmp_view::parse(saved, bmp));
    EXPECT_EQ(bmp.file.bfSize, saved.size());
    EXPECT_EQ(files_in(folder_), std::vector<std::wstring>{L"hidden.bmp"});
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(save(L"NUL"), S_OK) << support::error_description();
}

// Run by its own test in a shell with `trap '' XFSZ; ulimit -f N`: a write
// beyond N KiB then comes back short instead of killing the process.
TEST_F(save_image, UnderAFileSizeLimitAFailedWriteLeavesThePreviousFileAsItWas) {
    if (!std::getenv("TAV_FILE_SIZE_LIMIT")) GTEST_SKIP() << "needs a file size limit (ulimit -f)";
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);  // a picture of some 60 KB as a file
    const std::wstring file = path(L"kept.bmp");
    write_file(file, "the previous picture");
    EXPECT_TRUE(FAILED(save(file)));
    const std::wstring said = support::error_description();
    EXPECT_NE(said.find(file), std::wstring::npos) << said;
    EXPECT_EQ(occurrences(said, folder_), 1u) << "names another file than the target: " << said;
    const std::string previous = "the previous picture";
    EXPECT_EQ(read_file(file), bytes(previous.begin(), previous.end()));
    EXPECT_EQ(files_in(folder_), std::vector<std::wstring>{L"kept.bmp"});

    // A new file that cannot be written whole does not appear at all.
    const std::wstring fresh = path(L"fresh.bmp");
    EXPECT_TRUE(FAILED(save(fresh)));
    EXPECT_NE(support::error_description().find(fresh), std::wstring::npos);
    EXPECT_EQ(files_in(folder_), std::vector<std::wstring>{L"kept.bmp"});
}

TEST_F(save_image, AnEmptyPathOrAnEmptyBoxSucceedsAndWritesNothing) {
    const std::wstring file = path(L"nothing.bmp");
    EXPECT_EQ(save(file), S_OK);  // a new control shows no picture
    EXPECT_FALSE(exists(file));

    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    sdk.clear_log();
    EXPECT_EQ(save(L""), S_OK);
    BSTR null_path = nullptr;
    EXPECT_EQ(control->SaveImage(&null_path), S_OK);

    ASSERT_EQ(control->Remove(), S_OK);
    write_file(file, "kept");
    EXPECT_EQ(save(file), S_OK);
    EXPECT_EQ(read_file(file), (bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(sdk.take_log(), support::log_lines{L"Unadvise {B163C653-1417-45A1-B993-C5F669112585}"});
}

TEST_F(save_image, APathThatCannotBeWrittenFailsNamingThePathAndItsProblem) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    IPictureDisp* const shown = picture();

    const std::wstring missing = folder_ + L"\\no such folder\\finger.bmp";
    EXPECT_EQ(save(missing), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    const std::wstring said = support::error_description();
    EXPECT_NE(said.find(missing), std::wstring::npos) << said;
    EXPECT_GT(said.size(), missing.size() + 16) << "no reason given: " << said;

    const HRESULT on_folder = save(folder_);
    EXPECT_TRUE(FAILED(on_folder));
    EXPECT_NE(support::error_description().find(folder_), std::wstring::npos);
    EXPECT_EQ(picture(), shown);
}

TEST_F(save_image, APathWithANullCharacterIsRefusedAndNoShorterPathIsWritten) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    const std::wstring shorter = path(L"cut.bmp");
    std::wstring with_null = shorter;
    with_null += L'\0';
    with_null += L".txt";
    EXPECT_EQ(save(with_null), E_INVALIDARG);
    EXPECT_NE(support::error_description().find(shorter), std::wstring::npos);
    EXPECT_FALSE(exists(shorter));
}

TEST_F(save_image, APictureThatIsNoBitmapIsDrawnAtItsOwnSize) {
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ICON;
    description.icon.hicon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_HAND));
    com_ptr<IPictureDisp> icon;
    ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IPictureDisp, FALSE, icon.put_void()), S_OK);
    surface().picture(element::pic_sample).set_picture(icon.get());

    const std::wstring file = path(L"icon.bmp");
    ASSERT_EQ(save(file), S_OK) << support::error_description();
    const bytes data = read_file(file);
    bmp_view bmp;
    ASSERT_TRUE(bmp_view::parse(data, bmp));
    EXPECT_EQ(bmp.info.biWidth, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(bmp.info.biHeight, GetSystemMetrics(SM_CYICON));
    std::size_t not_white = 0;
    for (std::size_t i = 0; i < bmp.pixel_bytes; ++i) not_white += bmp.pixels[i] != 0xFF;
    EXPECT_GT(not_white, bmp.pixel_bytes / 10) << "the icon was not drawn";
}

TEST_F(save_image, SavesLateBoundWithThePathInAScriptsVariable) {
    start_capture();
    ASSERT_EQ(sdk.sample(0), S_OK);
    com_ptr<IDispatch> late;
    ASSERT_EQ(control.query(late), S_OK);
    const std::wstring file = path(L"script.bmp");
    unique_variant variable;
    V_VT(variable.addr()) = VT_BSTR;
    V_BSTR(variable.addr()) = SysAllocString(file.c_str());
    const auto r = support::late_call(late.get(), L"SaveImage", {support::by_ref(*variable.addr())});
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(unique_bstr::view_of(V_BSTR(&variable.get())), file);

    const std::wstring missing = folder_ + L"\\absent\\script.bmp";
    unique_variant bad;
    V_VT(bad.addr()) = VT_BSTR;
    V_BSTR(bad.addr()) = SysAllocString(missing.c_str());
    const auto refused = support::late_call(late.get(), L"SaveImage", {support::by_ref(*bad.addr())});
    EXPECT_EQ(refused.hr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_NE(refused.description.find(missing), std::wstring::npos) << refused.description;
}

}  // namespace
}  // namespace tav::verify
