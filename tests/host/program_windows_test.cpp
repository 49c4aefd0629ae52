// The shipped program file itself: its version resource, and how it answers
// when started with no standard output, which only a Windows parent can give it.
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

// The null device, for a child to inherit.
HANDLE NullDevice() {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherited, OPEN_EXISTING, 0, nullptr);
}

// Runs the program with these arguments and this standard output (the
// others on the null device); its exit code.
DWORD ExitCodeWithOutput(const std::wstring& arguments, HANDLE output) {
    const HANDLE null = NullDevice();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = null;
    start.hStdOutput = output;
    start.hStdError = null;
    std::wstring line = L"\"" + Wide(MOXTRU_PROGRAM) + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    DWORD code = 0xFFFFFFFF;
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                         &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(null);
    return code;
}

TEST(Program, AnAnswerWithNoStandardOutputEndsWithTheBadHandlesNumber) {
    for (const wchar_t* question : {L"--help", L"--version"}) {
        EXPECT_EQ(ExitCodeWithOutput(question, nullptr), 162u);
        EXPECT_EQ(ExitCodeWithOutput(question, INVALID_HANDLE_VALUE), 162u);
        // The null device takes the answer: that is no failure.
        const HANDLE null = NullDevice();
        EXPECT_EQ(ExitCodeWithOutput(question, null), 0u);
        ::CloseHandle(null);
    }
}

} // namespace
