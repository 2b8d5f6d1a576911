// The Windows host's text at its edges: a settings file read line by line
// as UTF-8 or in the code page, the log written in the code page, the
// system's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/win32/seam_text.h"
#include "platform/win32/seam_text_input.h"
#include "platform/win32/system_error.h"

namespace {

// A file that hands out its bytes `chunk` at a time.
class ChunkedFile : public RawFile {
public:
    ChunkedFile(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t count = std::min({size, chunk_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return count;
    }
    void Write(const std::string&) override {}

private:
    std::string bytes_;
    size_t chunk_;
    size_t position_ = 0;
};

// The whole file through SeamTextInput, read `readSize` bytes at a time.
std::string ReadAsSeam(const std::string& bytes, size_t chunk, size_t readSize) {
    SeamTextInput input(std::make_unique<ChunkedFile>(bytes, chunk));
    std::string text;
    std::string buffer(readSize, '\0');
    while (const size_t got = input.Read(&buffer[0], readSize)) text.append(buffer, 0, got);
    return text;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string seam;
};

// Files that read the same in every code page.
TEST(SettingsText, Utf8FilesAreTakenAsTheyAre) {
    const DecodeCase cases[] = {
        {"empty", "", ""},
        {"ascii only", "TITLE=Notes\r\nPROGRAM=notepad.exe\r\n", "TITLE=Notes\r\nPROGRAM=notepad.exe\r\n"},
        {"two-byte letters", "TITLE=Caf\xc3\xa9 Soci\xc3\xa9t\xc3\xa9\r\n", "TITLE=Caf\xc3\xa9 Soci\xc3\xa9t\xc3\xa9\r\n"},
        {"three and four bytes", "TITLE=\xe2\x82\xac \xf0\x9f\x94\xa7\r\n", "TITLE=\xe2\x82\xac \xf0\x9f\x94\xa7\r\n"},
        {"byte-order mark stays", "\xef\xbb\xbfTITLE=Caf\xc3\xa9\r\n", "\xef\xbb\xbfTITLE=Caf\xc3\xa9\r\n"},
        {"nul bytes kept", std::string("TITLE=a\0b\r\n", 11), std::string("TITLE=a\0b\r\n", 11)},
    };
    for (const DecodeCase& c : cases) {
        // Every split: a letter cut between two reads of the file, or
        // between two reads of the caller, is whole in the text.
        for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(7)})
            for (size_t readSize : {size_t(1), size_t(5), size_t(4096)})
                EXPECT_EQ(ReadAsSeam(c.bytes, chunk, readSize), c.seam)
                    << c.name << ", chunk " << chunk << ", read " << readSize;
    }
}

// Any file that is not well-formed UTF-8 with a letter beyond ASCII is in
// the code page (1252 in the test prefix).
TEST(SettingsText, OtherFilesAreConvertedFromTheCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the code page is " << GetACP() << ", not 1252";
    const DecodeCase cases[] = {
        {"cp1252 accents", "TITLE=Caf\xe9 Soci\xe9t\xe9\r\n", "TITLE=Caf\xc3\xa9 Soci\xc3\xa9t\xc3\xa9\r\n"},
        {"cp1252 that looks like utf-8 in part", "Caf\xc3\xa9 \xe9", "Caf\xc3\x83\xc2\xa9 \xc3\xa9"},
        {"truncated sequence at the end", "Caf\xc3", "Caf\xc3\x83"},
        {"lone continuation byte", "a\x80z", "a\xe2\x82\xacz"},
        {"overlong slash", "a\xc0\xafz", "a\xc3\x80\xc2\xafz"},
        {"surrogate half", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"byte-order mark before cp1252", "\xef\xbb\xbfTITLE=Caf\xe9", "\xc3\xaf\xc2\xbb\xc2\xbfTITLE=Caf\xc3\xa9"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(LineBytesToSeam(c.bytes), c.seam) << c.name;
        for (size_t chunk : {size_t(1), size_t(3)})
            EXPECT_EQ(ReadAsSeam(c.bytes, chunk, 2), c.seam) << c.name << ", chunk " << chunk;
    }
}

// Each line decides for itself: a line that an editor added in the code
// page leaves the UTF-8 lines as they are, and the other way round. Lines
// end at a CR, as Windows reads them; a LF alone stays in its line.
TEST(SettingsText, EachLineIsUtf8OrInTheCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the code page is " << GetACP() << ", not 1252";
    const std::string cafe = "Caf\xc3\xa9";  // as UTF-8, and as seam text
    const DecodeCase cases[] = {
        {"one code-page line among UTF-8 lines", "TITLE=" + cafe + "\r\nTITLE=Caf\xe9\r\nTITLE=" + cafe + "\r\n",
         "TITLE=" + cafe + "\r\nTITLE=" + cafe + "\r\nTITLE=" + cafe + "\r\n"},
        {"one UTF-8 line among code-page lines", "Caf\xe9\r\n" + cafe + "\r\nCaf\xe9", cafe + "\r\n" + cafe + "\r\n" + cafe},
        {"ascii lines between", "\r\n;x\r\nCaf\xe9\r\n\r\n" + cafe + "\r\n", "\r\n;x\r\n" + cafe + "\r\n\r\n" + cafe + "\r\n"},
        {"a CR alone ends a line", cafe + "\rCaf\xe9\r" + cafe, cafe + "\r" + cafe + "\r" + cafe},
        {"a LF alone does not", cafe + "\nCaf\xe9\r\n" + cafe, "Caf\xc3\x83\xc2\xa9\n" + cafe + "\r\n" + cafe},
        {"byte-order mark, then a code-page line", "\xef\xbb\xbfTITLE=" + cafe + "\r\nCaf\xe9\r\n",
         "\xef\xbb\xbfTITLE=" + cafe + "\r\n" + cafe + "\r\n"},
        {"a letter cut by the end of the file", cafe + "\r\nCaf\xc3", cafe + "\r\nCaf\xc3\x83"},
    };
    for (const DecodeCase& c : cases)
        for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(1) << 20})
            for (size_t readSize : {size_t(1), size_t(4096)})
                EXPECT_EQ(ReadAsSeam(c.bytes, chunk, readSize), c.seam)
                    << c.name << ", chunk " << chunk << ", read " << readSize;
}

// An endless file of short lines, like a device with lines: what is read of
// it keeps pace with what is handed out, so a file of any size is read in a
// memory that grows with its longest line alone.
TEST(SettingsText, AFileIsDecodedAsItIsRead) {
    class EndlessLines : public RawFile {
    public:
        size_t Read(char* buffer, size_t size) override {
            for (size_t i = 0; i < size; ++i) buffer[i] = line[(given + i) % line.size()];
            given += size;
            return size;
        }
        void Write(const std::string&) override {}
        size_t given = 0;
        const std::string line = "TITLE=Caf\xc3\xa9\r\n";
    };
    auto endless = std::make_unique<EndlessLines>();
    EndlessLines& raw = *endless;
    SeamTextInput input(std::move(endless));
    std::string buffer(4096, '\0');
    size_t handedOut = 0;
    while (handedOut < (size_t(8) << 20)) handedOut += input.Read(&buffer[0], buffer.size());
    EXPECT_LE(raw.given, handedOut + (size_t(1) << 20));
}

TEST(SettingsText, TheLogIsWrittenInTheCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the code page is " << GetACP() << ", not 1252";
    EXPECT_EQ(SeamToCodePage("08:00.10 -> Restarting Notes"), "08:00.10 -> Restarting Notes");
    EXPECT_EQ(SeamToCodePage("Restarting Caf\xc3\xa9 Soci\xc3\xa9t\xc3\xa9"), "Restarting Caf\xe9 Soci\xe9t\xe9");
    // A letter that 1252 lacks is one byte, not the UTF-8 of it.
    EXPECT_EQ(SeamToCodePage("\xc5\x81\xc3\xb3\x64\xc5\xba").size(), 4u);
    EXPECT_EQ(CodePageToSeam(SeamToCodePage("Caf\xc3\xa9")), "Caf\xc3\xa9");
}

TEST(SettingsText, SeamTextCrossesToUtf16AndBack) {
    const std::string lodz = "Z:\\Tools\\\xc5\x81\xc3\xb3\x64\xc5\xba\\tolvane.ini";
    EXPECT_EQ(SeamToWide(lodz), L"Z:\\Tools\\\x0141\x00f3\x0064\x017a\\tolvane.ini");
    EXPECT_EQ(WideToSeam(SeamToWide(lodz)), lodz);
    EXPECT_EQ(SeamToWide("a\xffz"), L"a\xfffdz");
}

TEST(SystemErrorText, InsertsAreFilledWithTheProgramOrDropped) {
    struct Case {
        const wchar_t* text;
        const wchar_t* filled;
    };
    const Case cases[] = {
        {L"Bad EXE format for %1.", L"Bad EXE format for C:\\notes.txt."},
        {L"%1 is not a valid Win32 application.", L"C:\\notes.txt is not a valid Win32 application."},
        {L"%1!s! is in use by %2.", L"C:\\notes.txt is in use by ."},
        {L"Needs %10 and %12 only", L"Needs  and  only"},
        {L"No inserts: 100% done, %0 %", L"No inserts: 100% done, %0 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(FillInserts(c.text, L"C:\\notes.txt"), c.filled) << c.text;
    // A real text of the system: its insert never shows.
    const std::string text = SystemErrorText(ERROR_BAD_EXE_FORMAT, "C:\\notes.txt");
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\notes.txt"), std::string::npos) << text;
}

}  // namespace
