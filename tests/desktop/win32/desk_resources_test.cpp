// The desk program's resources read back from the built executable, as
// Windows reads them: the icon group, the version block, the manifest, and
// the GUI subsystem. The program's path comes in TARNIX_DESK_EXE.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/win32/win32_platform.h"

namespace {

using tarnix::platform::to_wide;

// Gives an empty string when TARNIX_DESK_EXE is unset, which SetUp turns into a failed assertion
// before any resource is opened.
std::wstring desk_exe() {
  const char* path = std::getenv("TARNIX_DESK_EXE");
  return path ? to_wide(path) : std::wstring();
}

#pragma pack(push, 2)
// Packed to 2 bytes to match the group icon layout: 14 bytes per entry, where default alignment
// would pad the struct to 16 and misread every entry after the first.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

class DeskResources : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = desk_exe();
    ASSERT_FALSE(exe_.empty()) << "TARNIX_DESK_EXE is not set";
    // Maps the executable as data and image resources only, so its resources can be read without
    // running any of its code.
    module_ = ::LoadLibraryExW(exe_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot open the program's resources";
  }
  void TearDown() override {
    if (module_) ::FreeLibrary(module_);
  }

  // Gives an empty string when the resource is missing, which the tests check for; otherwise a
  // copy of its exact bytes.
  std::string resource(LPCWSTR name, LPCWSTR type) {
    HRSRC found = ::FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    const auto* bytes = static_cast<const char*>(::LockResource(loaded));
    return std::string(bytes, ::SizeofResource(module_, found));
  }

  std::wstring exe_;
  HMODULE module_ = nullptr;
};

TEST_F(DeskResources, IconGroupHoldsSixSizesInThirtyTwoBitColourWithTransparency) {
  const std::string group = resource(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(GroupIconHeader));
  GroupIconHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  ASSERT_EQ(header.type, 1);
  // The group must be exactly a 6-byte header plus count entries, e.g. six sizes give 6 + 6 * 14 =
  // 90 bytes, so a wrong count fails here and not as a read past the end.
  ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + header.count * sizeof(GroupIconEntry));

  std::vector<int> sizes;
  for (WORD i = 0; i < header.count; ++i) {
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
    // A size byte cannot hold 256, so 0 stands for it in both width and height.
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(size);
    SCOPED_TRACE(size);
    EXPECT_EQ(entry.height == 0 ? 256 : entry.height, size);
    EXPECT_EQ(entry.bit_count, 32);

    // The image itself: a 32-bit bitmap with some transparent pixels, or
    // (the 256-pixel one) a PNG with an alpha channel.
    const std::string image = resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_EQ(image.size(), entry.bytes);
    // Starts-with test for the PNG signature. Byte 25 is the IHDR colour type: 8 signature bytes,
    // 4 length, 4 chunk type, 4 width, 4 height, 1 bit depth; the value 6 is RGBA.
    if (image.rfind("\x89PNG\r\n\x1a\n", 0) == 0) {
      ASSERT_GT(image.size(), 26u);
      EXPECT_EQ(static_cast<unsigned char>(image[25]), 6) << "PNG colour type is not RGBA";
      continue;
    }
    BITMAPINFOHEADER info;
    ASSERT_GE(image.size(), sizeof(info));
    std::memcpy(&info, image.data(), sizeof(info));
    EXPECT_EQ(info.biWidth, size);
    // An icon bitmap stacks its colour image and its AND mask, so its header height is twice the
    // icon's.
    EXPECT_EQ(info.biHeight, 2 * size);  // colour and mask
    ASSERT_EQ(info.biBitCount, 32);
    // The colour pixels follow the header as 4 bytes each with alpha last, e.g. 48 gives 2304
    // pixels and 9216 bytes to check.
    const std::size_t pixels = static_cast<std::size_t>(size) * size;
    ASSERT_GE(image.size(), sizeof(info) + pixels * 4);
    std::size_t clear = 0, opaque = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
      const auto alpha = static_cast<unsigned char>(image[sizeof(info) + p * 4 + 3]);
      clear += alpha == 0;
      opaque += alpha == 255;
    }
    EXPECT_GT(clear, 0u) << "no transparent pixel";
    EXPECT_GT(opaque, 0u) << "no opaque pixel";
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

TEST_F(DeskResources, VersionBlockNamesTheProductLanguageNeutralInUnicode) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe_.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe_.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG puts 1 in the low word (minor) and 0 in the high word (major), which reads as 0.1.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(1, 0));  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);              // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(1, 0));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  ASSERT_TRUE(
      ::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // Four bytes hold exactly one language and code page pair.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);  // language neutral
  EXPECT_EQ(translation[1], 1200);    // Unicode

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"tarnix"}, {L"ProductName", L"Tarnix Desk"}, {L"FileDescription", L"Tarnix Desk"},
      {L"FileVersion", L"0.1.0"},  {L"ProductVersion", L"0.1.0"},
  };
  for (const auto& [key, expected] : strings) {
    // The block name is the pair from the translation in hex: language 0000 and code page 04b0,
    // which is 1200.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
    wchar_t* value = nullptr;
    ASSERT_TRUE(::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << tarnix::platform::from_wide(key);
    EXPECT_EQ(std::wstring(value), expected) << tarnix::platform::from_wide(key);
  }
}

TEST_F(DeskResources, ManifestAsksForCommonControlsSixAndPerMonitorAwareness) {
  const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
}

TEST_F(DeskResources, ProgramIsAGuiProgramWithTheLoaderAndItsLicenceBesideIt) {
  HANDLE file = ::CreateFileW(exe_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::string head(4096, '\0');
  DWORD n = 0;
  ::ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &n, nullptr);
  ::CloseHandle(file);
  ASSERT_GE(n, sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, head.data(), sizeof(dos));
  // The NT headers must lie wholly inside the 4096 bytes read; they are read as the 64-bit layout,
  // so the subsystem field is taken from its 64-bit offset.
  ASSERT_LT(static_cast<DWORD>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64), n);
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, head.data() + dos.e_lfanew, sizeof(nt));
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

  // Cuts the path at its last slash of either kind, since the two files must sit beside the
  // executable.
  const std::wstring folder = exe_.substr(0, exe_.find_last_of(L"\\/"));
  for (const wchar_t* name : {L"WebView2Loader.dll", L"WebView2Loader.LICENSE.txt"}) {
    EXPECT_NE(::GetFileAttributesW((folder + L"\\" + name).c_str()), INVALID_FILE_ATTRIBUTES)
        << tarnix::platform::from_wide(name);
  }
}

}  // namespace
