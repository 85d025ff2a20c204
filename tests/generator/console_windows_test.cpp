// What ruk.exe writes where a person reads it on Windows: UTF-16 to a console, whose code
// page would garble the UTF-8 bytes, and those bytes unchanged anywhere else.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "generator/console_win.h"
#include "generator/system.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::StartProgram;
using testing::TempFolder;

// Whatever the pieces the stream is written in, the console gets whole characters.
TEST(Console, GetsWholeCharactersHoweverTheTextIsCut) {
  const std::string text = "ruk.exe: 写真 \xF0\x9D\x84\x9E ok\n";  // with a character past 16 bits
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, text.size()}) {
    SCOPED_TRACE(piece);
    std::vector<std::wstring> writes;
    ConsoleBuffer buffer([&](std::wstring_view wide) { writes.emplace_back(wide); });
    std::ostream out(&buffer);
    for (std::size_t at = 0; at < text.size(); at += piece) out << text.substr(at, piece);
    out.put('!');
    std::wstring whole;
    for (const std::wstring& write : writes) {
      EXPECT_EQ(write.find(L'\xFFFD'), std::wstring::npos) << "a character was cut";
      whole += write;
    }
    EXPECT_EQ(whole, L"ruk.exe: 写真 \U0001D11E ok\n!");
  }
}

// A file or a pipe is no console: the stream writes its bytes as they are. (Wine's own
// console without a terminal answers GetConsoleMode with ERROR_INVALID_HANDLE even for a
// screen buffer it has just made, so the console's side is the buffer above.)
TEST(Console, OnlyAConsoleGetsUtf16) {
  TempFolder folder;
  HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE file = ::CreateFileW((folder / "out.txt").wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  EXPECT_EQ(ConsoleBufferFor(STD_OUTPUT_HANDLE), nullptr);
  ::SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  EXPECT_EQ(ConsoleBufferFor(STD_OUTPUT_HANDLE), nullptr);
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ::CloseHandle(file);
}

// Sent to a file, what the program says of a name is that name's UTF-8.
TEST(Console, OutputToAFileIsUtf8) {
  TempFolder folder;
  auto f = StartProgram(RUK_EXE, folder.path(), {"한글", "/D2"});
  EXPECT_EQ(f.exit_code, kExitBadArguments);
  EXPECT_NE(f.err.find("\"한글\""), std::string::npos) << f.err;
}

// A drive without a medium gives the program an error to report, never a system box that
// waits for someone (Wine shows none, so the mode is what is checked).
TEST(ProcessStart, NoSystemBoxForADriveWithoutAMedium) {
  const UINT before = ::GetErrorMode();
  ::SetErrorMode(0);
  PrepareProcess();
  const UINT mode = ::GetErrorMode();
  ::SetErrorMode(before);
  EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
            static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

}  // namespace
}  // namespace rukt::generator
