/*
 * Checks how whole files are written: which name a new file gets, what happens to an older one,
 * and what a failure leaves behind. Each test that touches the disk works in a scratch folder of
 * its own, writes, and then looks at the result record, the contents and the folder's names. The
 * listing matters as much as the result, since a forgotten part file shows up only there. The last
 * test checks the numbering rule alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/NewFile.h"
#include "tests/support/SmallDisk.h"

namespace fs = std::filesystem;
using pg::files::IfExists;
using pg::files::writeWholeFile;
using testing_support::listing;

namespace {

// The process id and the test's name keep runs side by side apart. Anything left under the same
// name is cleared first, so a test starts empty. It must be made inside a running test, because
// current_test_info() is null elsewhere.
struct Scratch {
    Scratch() {
        path = fs::temp_directory_path() /
               ("pg-newfile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder's names, less the ones of processes that come and go in /proc.
std::string stableListing(const fs::path& dir) {
    std::string out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) out += name + " ";
    }
    return out;
}

pg::files::WriteResult write(const fs::path& p, const std::string& text, IfExists mode) {
    return writeWholeFile(p.string(), text.data(), text.size(), mode);
}

}  // namespace

TEST(WholeFile, AnExistingNameIsKeptAndTheNewFileTakesTheNextFreeNumber) {
    Scratch dir;
    const fs::path shot = dir.path / "shot.png";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the write below.
    std::ofstream(shot) << "older";
    // A name further on is taken too (a clock set back, a copy by hand): it is skipped.
    std::ofstream(dir.path / "shot-2.png") << "older 2";
    auto r = write(shot, "newer", IfExists::AddNumber);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, (dir.path / "shot-3.png").string());
    EXPECT_EQ(read(shot), "older");
    EXPECT_EQ(read(dir.path / "shot-2.png"), "older 2");
    EXPECT_EQ(read(r.path), "newer");
    // A link of that name counts as taken, even one to nothing.
    fs::create_symlink(dir.path / "nowhere", dir.path / "shot-4.png");
    r = write(shot, "newest", IfExists::AddNumber);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, (dir.path / "shot-5.png").string());
    // Opening shot-4.png for writing through the link would have made this file.
    EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
    EXPECT_EQ(listing(dir.path), "shot-2.png shot-3.png shot-4.png shot-5.png shot.png");
}

TEST(WholeFile, ANamedFileIsReplacedInOneStepWithTheUsualPermissions) {
    Scratch dir;
    const fs::path out = dir.path / "frame.png";
    // Longer than the new text, so writing over it without cutting it would leave a tail behind
    // "new".
    std::ofstream(out) << "a much longer older content";
    // The mask is shared by the whole process, so it is fixed for one call and put back before a
    // failed check can leave the test. With 022, the usual 0666 becomes 0644: read and write for
    // the owner, read for the rest.
    const mode_t mask = ::umask(022);
    auto r = write(out, "new", IfExists::Replace);
    ::umask(mask);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.path, out.string());
    EXPECT_EQ(read(out), "new");
    EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
    // Through a link, the linked file is replaced and the link stays.
    fs::create_symlink(out, dir.path / "link.png");
    r = write(dir.path / "link.png", "via link", IfExists::Replace);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.png"));
    EXPECT_EQ(read(out), "via link");
    EXPECT_EQ(listing(dir.path), "frame.png link.png");
}

TEST(WholeFile, ATargetThatTakesNoFileFailsWithAReasonAndLeavesNothing) {
    Scratch dir;
    fs::create_directories(dir.path / "taken");
    struct Case {
        fs::path path;
        fs::path folder;   // holds the same names afterwards
        bool numberedToo;  // fails as well when a free number may be taken
    };
    const Case cases[] = {
        {"/proc/version", "/proc", true},              // in a folder no one can add to
        {"/proc/pitgobbler-shot.png", "/proc", true},  // the same, a new name
        {"/dev/full", "/dev", false},                  // not a regular file: never replaced
        {dir.path / "taken", dir.path, false},         // a folder: never replaced
        {dir.path / "missing" / "x.png", dir.path, true},
        {"", dir.path, true},
    };
    for (const Case& c : cases) {
        for (IfExists mode : {IfExists::Replace, IfExists::AddNumber}) {
            // A device or folder that can't be replaced may still get a numbered neighbour, such
            // as taken-2, so these cases are tried with Replace only.
            if (mode == IfExists::AddNumber && !c.numberedToo) continue;
            SCOPED_TRACE(c.path.string() + (mode == IfExists::Replace ? " replace" : " add"));
            const std::string before = stableListing(c.folder);
            const auto r = write(c.path, "content", mode);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.empty());
            EXPECT_EQ(stableListing(c.folder), before);
        }
    }
    EXPECT_TRUE(fs::is_directory(dir.path / "taken"));
}

TEST(WholeFile, AFullDiskFailsAndLeavesNoPartFileAndTheOlderFileWhole) {
    Scratch dir;
    const fs::path disk = dir.path / "disk";
    fs::create_directories(disk);
    // The lambda stops at its first failed check and returns it as text. A report without a value
    // means the small disk could not be made, which skips the test.
    const auto report = testing_support::onFullDisk(disk, [&]() -> std::string {
        {
            // flush() brings a write error out now; the block then closes the file before the disk
            // is filled.
            std::ofstream old(disk / "frame.png");
            old << "older";
            if (!old.flush()) return "cannot set up the older file";
        }
        const std::string big(1 << 20, 'x');  // far more than the disk holds
        for (IfExists mode : {IfExists::Replace, IfExists::AddNumber}) {
            const auto r =
                writeWholeFile((disk / "frame.png").string(), big.data(), big.size(), mode);
            if (r.ok) return "a write to a full disk succeeded";
            if (r.error.find("No space left") == std::string::npos) return "reason: " + r.error;
            if (listing(disk) != "frame.png") return "left behind: " + listing(disk);
            if (read(disk / "frame.png") != "older") return "the older file changed";
        }
        return "";
    });
    if (!report) GTEST_SKIP() << "no namespaces here to make a small file system";
    EXPECT_EQ(*report, "");
}

TEST(WholeFile, NumberedNamesGoBeforeTheExtension) {
    // Number 1 stands for the plain name, so the first numbered one is shot-2.
    EXPECT_EQ(pg::files::numberedName("a/b/shot.png", 1), "a/b/shot.png");
    EXPECT_EQ(pg::files::numberedName("a/b/shot.png", 2), "a/b/shot-2.png");
    // Only the last dot starts the extension; the earlier ones stay in the stem.
    EXPECT_EQ(pg::files::numberedName("a/pitGobbler-07.03.202421-05-09.png", 12),
              "a/pitGobbler-07.03.202421-05-09-12.png");
    EXPECT_EQ(pg::files::numberedName("noext", 3), "noext-3");
}
