/*
 * Covers loading PCRE2 at run time in three situations: the library is present, it is absent, or
 * another library answers to the given name. Callers must look at available() before using the
 * function pointers, and failure() then holds the reason.
 */
#include <gtest/gtest.h>

#include "stdlib/text/PcreLibrary.h"

using vesk::stdlib::PcreLibrary;

TEST(PcreLibrary, SharedLibraryLoadsEveryFunction) {
    const PcreLibrary& pcre = PcreLibrary::shared();
    ASSERT_TRUE(pcre.available()) << pcre.failure();
    EXPECT_TRUE(pcre.failure().empty());
    EXPECT_EQ(&pcre, &PcreLibrary::shared());
    // A round trip through the loaded functions: compile, match, read the offsets back.
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre.compile(reinterpret_cast<PCRE2_SPTR>("b+"), 2, 0, &error, &offset, nullptr);
    ASSERT_NE(code, nullptr);
    pcre2_match_data* data = pcre.matchDataCreate(4, nullptr);
    // The return value is the highest matched group number plus one, so 1 means that only the
    // whole match is set. In "abbc" it spans offsets 1 to 3, the end being exclusive.
    ASSERT_EQ(pcre.match(code, reinterpret_cast<PCRE2_SPTR>("abbc"), 4, 0, 0, data, nullptr), 1);
    EXPECT_EQ(pcre.getOvectorPointer(data)[0], 1u);
    EXPECT_EQ(pcre.getOvectorPointer(data)[1], 3u);
    pcre.matchDataFree(data);
    pcre.codeFree(code);
}

TEST(PcreLibrary, MissingLibraryIsReportedNotFatal) {
    // Construction itself does not fail; the message must name both the need and the file tried.
    PcreLibrary missing("libpcre2-8-not-installed.so.0");
    EXPECT_FALSE(missing.available());
    EXPECT_NE(missing.failure().find("regular expressions need the PCRE2 library"), std::string::npos)
        << missing.failure();
    EXPECT_NE(missing.failure().find("libpcre2-8-not-installed.so.0"), std::string::npos) << missing.failure();
}

TEST(PcreLibrary, LibraryWithoutTheFunctionsIsNotUsed) {
    // The C library loads but holds none of PCRE2's functions.
    PcreLibrary wrong("libc.so.6");
    EXPECT_FALSE(wrong.available());
    // Opening the file is not enough: a missing function also makes the library unavailable, and
    // the message names it.
    EXPECT_NE(wrong.failure().find("lacks pcre2_compile_8"), std::string::npos) << wrong.failure();
}
