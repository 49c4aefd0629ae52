// The shipped program file itself: its version resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* text) {
    std::wstring wide(MAX_PATH * 4, L'\0');
    const int made =
        ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(made > 0 ? static_cast<std::size_t>(made - 1) : 0);
    return wide;
}

TEST(Program, CarriesTheProjectsVersion) {
    const std::wstring program = Wide(MOXTRU_PROGRAM);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
    wchar_t* version = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                                 reinterpret_cast<void**>(&version), &length));
    EXPECT_EQ(std::wstring(version), Wide(MOXTRU_VERSION));
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS >> 16, unsigned{MOXTRU_VERSION[0] - '0'});
}

} // namespace
