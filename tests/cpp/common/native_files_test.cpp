// Text files and the installed-updates record.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform.h"
#include "zyraApi/ZYRAApi.h"

using namespace zyraApi;

namespace {

// Gives each test a fresh directory from mkdtemp and deletes it through the shell afterwards.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a
        // string literal.
        char dir[] = "/tmp/zyra-files-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        dir_ = dir;
    }
    void TearDown() override {
        // The single quotes keep the shell from splitting or expanding the generated path.
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(0, std::system(command.c_str()));
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream f(path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    std::string dir_;
};

}  // namespace

using PrintToFile = TempDir;

TEST_F(PrintToFile, AppendsTextAsGiven) {
    std::string file = Path("out.txt");
    // The text goes in as it stands: "%s" and "%d" are not expanded.
    EXPECT_EQ(0, ZYRAApi::PrintToFile(file.c_str(), "a %s %d\n"));
    // With a count, only that many characters are appended, here "xyz".
    EXPECT_EQ(0, ZYRAApi::PrintToFile(file.c_str(), 3, "xyzzy"));
    EXPECT_EQ(0, ZYRAApi::PrintToFile(file.c_str(), 100, "!"));  // up to the text's end
    EXPECT_EQ("a %s %d\nxyz!", Read(file));
    std::string longText(1024, 'b');
    // A 1024-character text is refused with 1578, and the next check shows nothing was appended.
    EXPECT_EQ(1578, ZYRAApi::PrintToFile(file.c_str(), longText.c_str()));
    EXPECT_EQ("a %s %d\nxyz!", Read(file));
    // A null file name or a null text gives 1556; a path under a missing directory gives 1562.
    EXPECT_EQ(1556, ZYRAApi::PrintToFile(nullptr, "x"));
    EXPECT_EQ(1556, ZYRAApi::PrintToFile(file.c_str(), nullptr));
    EXPECT_EQ(1562, ZYRAApi::PrintToFile(Path("no/such/dir").c_str(), "x"));
}

// The IfExist forms never create the file.
TEST_F(PrintToFile, IfExistCreatesNothing) {
    std::string file = Path("missing.txt");
    EXPECT_EQ(1562, ZYRAApi::PrintToFileIfExist(file.c_str(), "x"));
    EXPECT_EQ(1562, ZYRAApi::PrintToFileIfExist(file.c_str(), 1, "x"));
    EXPECT_FALSE(Exists(file));
    // Creating an empty file lets both calls append; the count of 1 keeps only "y" of "yz".
    std::ofstream(file) << "";
    EXPECT_EQ(0, ZYRAApi::PrintToFileIfExist(file.c_str(), "x"));
    EXPECT_EQ(0, ZYRAApi::PrintToFileIfExist(file.c_str(), 1, "yz"));
    EXPECT_EQ("xy", Read(file));
}

// Points the updates root at the temporary directory and the listing command at cat of list.txt,
// so the listing is that file's text. TearDown puts back /var/lib and dpkg-query -W.
class Updates : public TempDir {
protected:
    void SetUp() override {
        TempDir::SetUp();
        platform::SetUpdatesRoot(dir_);
        list_ = Path("list.txt");
        std::ofstream(list_) << "kb1 1.0\nkb2 2.0\n";
        platform::SetUpdatesListCommand({"cat", list_});
    }
    void TearDown() override {
        platform::SetUpdatesRoot("/var/lib");
        platform::SetUpdatesListCommand({"dpkg-query", "-W"});
        TempDir::TearDown();
    }
    // The record and the temporary current listing are looked for in this folder under the root.
    std::string Folder() const { return dir_ + "/kestavo/zyra"; }
    std::string list_;
    ZYRAApi api_;  // needs no device
};

TEST_F(Updates, CompareBeforeRecordingIsUninitialized) {
    // Comparing with no record yet gives 1582 and leaves no temporary file behind.
    EXPECT_EQ(1582, api_.CompareWindowsUpdates());
    EXPECT_FALSE(Exists(Folder() + "/CurrentInstalledWindowsUpdates.tmp"));
}

TEST_F(Updates, RecordThenCompare) {
    // The record holds the command's output byte for byte.
    ASSERT_EQ(0, api_.RecordWindowsUpdates(5000));
    EXPECT_EQ("kb1 1.0\nkb2 2.0\n", Read(Folder() + "/InstalledWindowsUpdates.dat"));
    // An unchanged listing compares as 0, and the temporary current listing is removed afterwards.
    EXPECT_EQ(0, api_.CompareWindowsUpdates(5000));
    EXPECT_FALSE(Exists(Folder() + "/CurrentInstalledWindowsUpdates.tmp"));
    struct {
        const char* list;
    } changed[] = {{"kb1 1.0\nkb2 2.0\nkb3 1.0\n"}, {"kb1 1.0\n"}, {"kb1 1.0\nkb2 2.1\n"}};
    for (const auto& c : changed) {
        std::ofstream(list_) << c.list;
        EXPECT_EQ(1583, api_.CompareWindowsUpdates()) << c.list;
    }
}

TEST_F(Updates, CommandFailures) {
    // sleep 5 outlasts the limit of 100 passed below, so both calls give 1584 and still leave no
    // temporary file.
    platform::SetUpdatesListCommand({"sleep", "5"});
    EXPECT_EQ(1584, api_.RecordWindowsUpdates(100));
    EXPECT_EQ(1584, api_.CompareWindowsUpdates(100));
    EXPECT_FALSE(Exists(Folder() + "/CurrentInstalledWindowsUpdates.tmp"));
    // A command that cannot be started gives 1562.
    platform::SetUpdatesListCommand({"/no/such/command"});
    EXPECT_EQ(1562, api_.RecordWindowsUpdates(1000));
    // A listing that fails is no list, even when it wrote nothing at all.
    platform::SetUpdatesListCommand({"false"});
    EXPECT_EQ(1562, api_.RecordWindowsUpdates(1000));
    EXPECT_EQ(1562, api_.RecordWindowsUpdates());
    // A root whose parent directory is missing also gives 1562.
    platform::SetUpdatesRoot(Path("missing/parent"));
    EXPECT_EQ(1562, api_.RecordWindowsUpdates());
}
